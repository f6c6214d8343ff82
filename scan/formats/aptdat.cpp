/*
 * Turns the rows of an apt.dat file into a list of airports without holding the whole file in
 * memory. The reading loop passes blocks to the scanner, which rebuilds lines across block ends
 * and hands each to the row parser. A header row opens an airport, later rows fill it in, and the
 * next header or the final call settles its position and tile and moves it to the results. The
 * final call is therefore needed after the last block, or the airport still open is lost.
 */
#include "aptdat.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"

#include <QFile>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

// The views point into `line` and hold only as long as its bytes do. A run of blanks yields no
// empty token, so a blank line gives an empty list.
QList<QByteArrayView> tokens(QByteArrayView line)
{
    QList<QByteArrayView> result;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && (line.at(i) == ' ' || line.at(i) == '\t' || line.at(i) == '\r'))
            ++i;
        const qsizetype start = i;
        while (i < n && line.at(i) != ' ' && line.at(i) != '\t' && line.at(i) != '\r')
            ++i;
        if (i > start)
            result << line.sliced(start, i - start);
    }
    return result;
}

std::optional<double> number(QByteArrayView token)
{
    bool ok = false;
    const double value = token.toByteArray().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A place read from the file, when it is one on the Earth.
std::optional<Position> placeAt(std::optional<double> lat, std::optional<double> lon)
{
    if (!lat || !lon || *lat < -90 || *lat > 90 || *lon < -180 || *lon > 180)
        return std::nullopt;
    return Position{*lat, *lon};
}

// The tile of a place: the one west and south of it (the north pole and the antimeridian fold
// back onto the last tile).
Tile tileOf(Position place)
{
    // Floor, not a plain cast: latitude -33.9 belongs to tile -34, where truncation would give
    // -33.
    return Tile{std::min(int(std::floor(place.lat)), 89),
                std::min(int(std::floor(place.lon)), 179)};
}

} // namespace

QString Tile::name() const
{
    // The sign is written apart so that the width counts digits only: latitude -34 and longitude 2
    // give "-34+002".
    const auto signedNumber = [](int value, int width) {
        return QString(value < 0 ? u'-' : u'+')
               + u"%1"_s.arg(std::abs(value), width, 10, QChar(u'0'));
    };
    return signedNumber(lat, 2) + signedNumber(lon, 3);
}

void AptDatScanner::feed(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && !m_ended) {
        // CR, LF and CR LF all end a line; the empty line between CR and LF is skipped.
        const auto end =
            std::find_if(bytes.begin(), bytes.end(), [](char c) { return c == '\n' || c == '\r'; });
        const qsizetype eol = end == bytes.end() ? -1 : end - bytes.begin();
        const QByteArrayView piece = eol < 0 ? bytes : bytes.first(eol);
        if (!m_skipping) {
            // The limit covers the pieces kept from earlier calls too. Once passed, the rest of
            // the line is dropped up to its end, even over several calls.
            if (m_partial.size() + piece.size() > MaxLine) {
                m_skipping = true;
                m_partial.clear();
            } else {
                m_partial.append(piece);
            }
        }
        if (eol < 0)
            return;
        if (!m_skipping)
            line(m_partial);
        m_partial.clear();
        m_skipping = false;
        bytes = bytes.sliced(eol + 1);
    }
}

QList<Airport> AptDatScanner::finish(bool whole)
{
    if (whole && !m_ended && !m_skipping && !m_partial.isEmpty())
        line(m_partial);
    m_partial.clear();
    closeAirport();
    return std::exchange(m_airports, {});
}

void AptDatScanner::closeAirport()
{
    if (!m_current)
        return;
    // The datum counts only when both halves were read and are in range; otherwise the first
    // runway or helipad stands in. With neither, the airport is kept without position or tile.
    m_current->position = placeAt(m_datumLat, m_datumLon);
    if (!m_current->position)
        m_current->position = m_firstPlace;
    if (m_current->position)
        m_current->tile = tileOf(*m_current->position);
    m_airports << *std::exchange(m_current, std::nullopt);
    m_datumLat.reset();
    m_datumLon.reset();
    m_firstPlace.reset();
}

void AptDatScanner::line(QByteArrayView text)
{
    const QList<QByteArrayView> t = tokens(text);
    if (t.isEmpty())
        return;
    const QByteArrayView code = t.at(0);
    if (code == "1" || code == "16" || code == "17") {
        closeAirport();
        // A header too short to hold an ID still closes the previous airport, so the rows after it
        // are not credited to the wrong one.
        if (t.size() > 4) {
            m_current = Airport{t.at(4).toByteArray(), {}, {}, {}, {}};
            // The name is the rest of the row, its blanks as written.
            const qsizetype at = t.size() > 5 ? t.at(5).data() - text.data() : text.size();
            m_current->name = text.sliced(at).trimmed().toByteArray();
        }
    } else if (code == "99") {
        m_ended = true;
    } else if (m_current && code == "1302" && t.size() > 2) {
        if (t.at(1) == "icao_code")
            m_current->icao = t.at(2).toByteArray();
        else if (t.at(1) == "datum_lat")
            m_datumLat = number(t.at(2));
        else if (t.at(1) == "datum_lon")
            m_datumLon = number(t.at(2));
    } else if (m_current && !m_firstPlace) {
        // A land runway's first end, or a helipad.
        if (code == "100" && t.size() > 10)
            m_firstPlace = placeAt(number(t.at(9)), number(t.at(10)));
        else if (code == "102" && t.size() > 3)
            m_firstPlace = placeAt(number(t.at(2)), number(t.at(3)));
    }
}

AptDatRead scanAptDat(const QString& path, qint64 maxBytes)
{
    AptDatRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.note = Localisation::Scan_AptIllisible();
        return result;
    }
    AptDatScanner scanner;
    qint64 read = 0;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    while (!scanner.ended()) {
        const qint64 got =
            file.read(buffer.data(), std::min<qint64>(buffer.size(), maxBytes - read));
        if (got < 0) {
            result.note = Localisation::Scan_AptIllisible();
            break;
        }
        // Zero bytes means either the end of the file or a used-up allowance; only the second,
        // with data left, is noted as a cut.
        if (got == 0) {
            if (read >= maxBytes && !file.atEnd())
                result.note = FillPlaceholders(Localisation::Scan_AptCoupe(),
                                               {QString::number(maxBytes >> 20)});
            break;
        }
        read += got;
        scanner.feed(QByteArrayView(buffer.constData(), got));
    }
    // After a read error or a cut, the last line may be incomplete, so it is discarded while the
    // airports already found are kept.
    result.airports = scanner.finish(result.note.isEmpty());
    return result;
}

} // namespace kv::scan
