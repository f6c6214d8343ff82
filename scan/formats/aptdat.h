#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace kv::scan {

// A 1° × 1° tile by the latitude and longitude of its south-west corner, as DSF files name them.
struct Tile
{
    int lat = 0;
    int lon = 0;
    friend bool operator==(Tile, Tile) = default;
    friend auto operator<=>(Tile, Tile) = default;
    QString name() const; // "+48+002"
};

// A place on the Earth, in degrees.
struct Position
{
    double lat = 0;
    double lon = 0;
    friend bool operator==(Position, Position) = default;
};

struct Airport
{
    QByteArray id;   // the header row's ID, by which X-Plane replaces airports
    QByteArray icao; // 1302 icao_code, when given
    std::optional<Tile> tile;
    std::optional<Position> position; // the datum, else the first runway end or helipad
    QByteArray name;                  // the header row's name, as the file writes it
};

// The airports of an apt.dat: rows 1 (land), 16 (seaplane base) and 17 (heliport), their
// `1302 icao_code`, and where each lies (`1302 datum_lat`/`datum_lon`, else its first runway or
// helipad). Bytes, not text: apt.dat files are not always UTF-8.
class AptDatScanner
{
public:
    // Lines may be cut anywhere between two calls.
    void feed(QByteArrayView bytes);
    // The airports found, with the last line unless the text was cut short (`whole` false).
    QList<Airport> finish(bool whole = true);
    bool ended() const { return m_ended; }

    // Lines longer than this are skipped whole: no airport row is that long.
    static constexpr qsizetype MaxLine = 64 * 1024;

private:
    void line(QByteArrayView line);
    void closeAirport();
    QList<Airport> m_airports;
    std::optional<Airport> m_current;
    std::optional<double> m_datumLat;
    std::optional<double> m_datumLon;
    std::optional<Position> m_firstPlace;
    QByteArray m_partial;
    bool m_skipping = false;
    bool m_ended = false;
};

struct AptDatRead
{
    QList<Airport> airports;
    QString note; // in French, when the file could not be read whole
};

// Scans the apt.dat at `path`, reading at most `maxBytes` of it.
AptDatRead scanAptDat(const QString& path, qint64 maxBytes = qint64(512) * 1024 * 1024);

} // namespace kv::scan
