#!/usr/bin/python3
# Makes resources/map/land.bin, the world's land outlines compiled into the program, from
# Natural Earth's 1:50m land (public domain) as the npm package world-atlas 2.0.2 ships it
# (land-50m.json, TopoJSON). Only a developer runs it, to regenerate the file:
#   cd /tmp/landdata && npm install world-atlas@2.0.2
#   /usr/bin/python3 scripts/landoutline.py /tmp/landdata/node_modules/world-atlas/land-50m.json \
#       resources/map/land.bin
#   /usr/bin/python3 scripts/landoutline.py --check resources/map/land.bin
#
# Layout of land.bin, little-endian:
#   8 bytes  magic "KVLAND1\n"
#   u32      number of rings
#   per ring: u32 number of points, then per point int16 longitude, int16 latitude, in
#             hundredths of a degree (longitude in [-18000, 18000], latitude in [-9000, 9000]).
# Rings are outer rings and holes alike, each closed (its last point repeats its first), so an
# even-odd test over all of them tells land from water. world-atlas stitches Natural Earth's
# polygons across the antimeridian and around the South Pole; this cuts them back into the flat
# longitude/latitude frame, so some edges lie on longitude -180 or 180 or on latitude -90.
import json
import struct
import sys

MAGIC = b"KVLAND1\n"


def decode_arcs(topology):
    """Absolute coordinates of every arc: quantized arcs are delta-encoded."""
    transform = topology.get("transform")
    arcs = []
    for arc in topology["arcs"]:
        points = []
        if transform:
            (sx, sy), (tx, ty) = transform["scale"], transform["translate"]
            x = y = 0
            for p in arc:
                x += p[0]
                y += p[1]
                points.append((x * sx + tx, y * sy + ty))
        else:
            points = [(p[0], p[1]) for p in arc]
        arcs.append(points)
    return arcs


def ring_points(ring, arcs):
    points = []
    for index in ring:
        # ~i stands for arc i walked backwards.
        arc = arcs[index] if index >= 0 else arcs[~index][::-1]
        # Each arc starts where the one before it ended.
        points.extend(arc[1:] if points else arc)
    return points


def rings_of(geometry):
    kind = geometry.get("type")
    if kind == "GeometryCollection":
        for g in geometry["geometries"]:
            yield from rings_of(g)
    elif kind == "Polygon":
        yield from geometry["arcs"]
    elif kind == "MultiPolygon":
        for polygon in geometry["arcs"]:
            yield from polygon


def unwrap(points):
    """The ring with no jump of more than 180 degrees of longitude between two points."""
    out = [points[0]]
    for lon, lat in points[1:]:
        prev = out[-1][0]
        lon += 360 * round((prev - lon) / 360)
        out.append((lon, lat))
    return out


def clip(points, keep, cross):
    """Sutherland-Hodgman against one half-plane; points is an open ring."""
    out = []
    for i, cur in enumerate(points):
        prev = points[i - 1]
        if keep(cur):
            if not keep(prev):
                out.append(cross(prev, cur))
            out.append(cur)
        elif keep(prev):
            out.append(cross(prev, cur))
    return out


def at_lon(x):
    def cross(a, b):
        t = (x - a[0]) / (b[0] - a[0])
        return (x, a[1] + t * (b[1] - a[1]))

    return cross


def flat_rings(points):
    """A spherical ring as closed rings within longitudes [-180, 180]."""
    ring = unwrap(points)
    turn = ring[-1][0] - ring[0][0]
    if abs(turn) > 180:
        # A ring around a pole: close it along that pole's latitude.
        pole = -90 if sum(lat for _, lat in ring) < 0 else 90
        ring += [(ring[-1][0], pole), (ring[0][0], pole), ring[0]]
    ring = ring[:-1]
    low = min(lon for lon, _ in ring)
    high = max(lon for lon, _ in ring)
    for shift in range(-720, 721, 360):
        if high + shift <= -180 or low + shift >= 180:
            continue
        piece = [(lon + shift, lat) for lon, lat in ring]
        piece = clip(piece, lambda p: p[0] >= -180, at_lon(-180))
        piece = clip(piece, lambda p: p[0] <= 180, at_lon(180))
        if piece:
            yield piece + [piece[0]]


def area2(points):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:]))


def quantize(points):
    out = []
    for lon, lat in points:
        p = (max(-18000, min(18000, round(lon * 100))), max(-9000, min(9000, round(lat * 100))))
        if not out or out[-1] != p:
            out.append(p)
    return out


def convert(source, target):
    with open(source, encoding="utf-8") as f:
        topology = json.load(f)
    arcs = decode_arcs(topology)
    rings = []
    for obj in topology["objects"].values():
        for ring in rings_of(obj):
            for piece in flat_rings(ring_points(ring, arcs)):
                points = quantize(piece)
                # A ring with no area (such as the pole's own cap) would only draw a line.
                if len(points) >= 3 and area2(points) != 0:
                    rings.append(points)
    data = bytearray(MAGIC)
    data += struct.pack("<I", len(rings))
    for points in rings:
        data += struct.pack("<I", len(points))
        for lon, lat in points:
            data += struct.pack("<hh", lon, lat)
    with open(target, "wb") as f:
        f.write(data)
    print(f"rings {len(rings)}, points {sum(map(len, rings))}, bytes {len(data)}")


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != MAGIC:
        raise ValueError(f"{path}: not a KVLAND1 file")
    (count,) = struct.unpack_from("<I", data, 8)
    offset = 12
    rings = []
    for _ in range(count):
        (n,) = struct.unpack_from("<I", data, offset)
        offset += 4
        flat = struct.unpack_from(f"<{2 * n}h", data, offset)
        offset += 4 * n
        rings.append(list(zip(flat[0::2], flat[1::2])))
    if offset != len(data):
        raise ValueError(f"{path}: {len(data) - offset} bytes after the last ring")
    return rings


def on_land(rings, lon, lat):
    x, y = lon * 100, lat * 100
    inside = False
    for ring in rings:
        j = len(ring) - 1
        for i in range(len(ring)):
            (xi, yi), (xj, yj) = ring[i], ring[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
    return inside


def check(path):
    rings = read(path)
    points = sum(map(len, rings))
    ok = True
    for ring in rings:
        if len(ring) < 3 or any(not (-18000 <= x <= 18000 and -9000 <= y <= 9000) for x, y in ring):
            ok = False
            print("bad ring: too short or out of range")
            break
    print(f"rings {len(rings)}, points {points}")
    if not (100 <= len(rings) <= 20000 and 10000 <= points <= 1000000):
        ok = False
        print("counts out of the plausible range")
    places = [
        ("Paris", 2.35, 48.85, True),
        # Not (-74.0, 40.7): at 1:50m that is the harbour, on the water side of Manhattan's tip.
        ("New York (Queens)", -73.9, 40.7, True),
        ("Tokyo", 139.7, 35.7, True),
        ("Antarctica", 0.0, -85.0, True),
        ("Chukotka", -175.0, 66.0, True),
        ("mid-Atlantic", -30.0, 30.0, False),
        ("mid-Pacific", -150.0, 0.0, False),
    ]
    for name, lon, lat, land in places:
        got = on_land(rings, lon, lat)
        print(f"{name} ({lon}, {lat}): {'land' if got else 'water'}")
        ok = ok and got == land
    print("check passed" if ok else "check FAILED")
    return ok


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        return 0 if check(argv[2]) else 1
    if len(argv) == 3:
        convert(argv[1], argv[2])
        return 0
    print(f"usage: {argv[0]} LAND.json OUT.bin | --check FILE.bin", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
