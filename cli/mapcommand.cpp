/*
 * Scans the install that a scenery ini leads to, works out its map by tile, and reports it as JSON
 * or plain text, with a PNG image on request. runMap checks the image options before the scan and
 * writes the image before anything goes to `out`, so a refused size or a failed image leaves `out`
 * without a report. The JSON helpers look packs up by index, so they must get the same Install
 * that mapOf was given. The exit code separates failure, a map with conflicts and one without.
 */
#include "mapcommand.h"

#include "cliio.h"
#include "core/files/wholefile.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "inputs.h"
#include "mapdraw/mapdraw.h"
#include "scan/install/installscan.h"
#include "scan/proposal/tilemap.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace kv::cli {
namespace {

QJsonArray tilesJson(const scan::InstallMap& map, const scan::Install& install)
{
    QJsonArray tiles;
    for (const scan::MapTile& tile : map.tiles) {
        QJsonArray packs;
        // tile.drawn is a position in tile.uses, hence the counting loop: with three uses and
        // drawn at 1, only the second pack gets "wins" true. A value outside the list leaves
        // "wins" false throughout.
        for (qsizetype i = 0; i < tile.uses.size(); ++i) {
            const scan::TileUse& use = tile.uses.at(i);
            packs.append(QJsonObject{{u"line"_s, install.packs.at(use.entry).line},
                                     {u"tier"_s, scan::tierKey(use.tier)},
                                     {u"enabled"_s, use.enabled},
                                     {u"wins"_s, tile.drawn == i}});
        }
        tiles.append(QJsonObject{{u"tile"_s, tile.tile.name()}, {u"packs"_s, packs}});
    }
    return tiles;
}

QJsonObject mapJson(const scan::InstallMap& map, const scan::Install& install,
                    const QStringList& warnings)
{
    QJsonArray airports;
    for (const scan::MapAirport& airport : map.airports)
        airports.append(QJsonObject{{u"id"_s, QString::fromUtf8(airport.id)},
                                    {u"icao"_s, QString::fromUtf8(airport.icao)},
                                    {u"name"_s, QString::fromUtf8(airport.name)},
                                    {u"lat"_s, airport.position.lat},
                                    {u"lon"_s, airport.position.lon},
                                    {u"line"_s, install.packs.at(airport.entry).line}});
    QJsonArray conflicts;
    for (const scan::MapConflict& conflict : map.conflicts) {
        QJsonArray packs;
        for (const qsizetype entry : conflict.entries)
            packs.append(install.packs.at(entry).line);
        conflicts.append(QJsonObject{{u"tile"_s, conflict.tile.name()},
                                     {u"kind"_s, scan::tileConflictKey(conflict.kind)},
                                     {u"packs"_s, packs},
                                     {u"advice"_s, conflict.advice}});
    }
    // The order written here does not reach the output: QJsonObject sorts its keys, so airports
    // come first, then conflicts, tiles and warnings.
    return QJsonObject{{u"tiles"_s, tilesJson(map, install)},
                       {u"airports"_s, airports},
                       {u"conflicts"_s, conflicts},
                       {u"warnings"_s, QJsonArray::fromStringList(warnings)}};
}

// "1920x1080", each side from 64 to 8,192 pixels.
std::optional<QSize> sizeOf(const QString& text)
{
    // value() gives an empty string past the end, so "1920" fails in toInt and not by a bad index.
    // "100x200x300" has good numbers in both places and is refused by the count of sides.
    const QStringList sides = text.toLower().split(u'x');
    bool wide = false;
    bool high = false;
    const int width = sides.value(0).toInt(&wide);
    const int height = sides.value(1).toInt(&high);
    if (sides.size() != 2 || !wide || !high || width < 64 || height < 64 || width > 8192
        || height > 8192)
        return std::nullopt;
    return QSize(width, height);
}

// The map drawn as the window draws it, every tile and airport in view, written whole.
bool writeImage(const QString& path, QSize size, const scan::InstallMap& map,
                const scan::Install& install)
{
    const QImage image = map::renderMap(map::fitting(map, size), {&map, &install, std::nullopt});
    QByteArray bytes;
    // Encoded in memory first: when save fails, writeWholeFile is not reached and nothing is
    // written to `path`.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") && bool(writeWholeFile(path, bytes));
}

} // namespace

int runMap(const CommandOptions& options, QIODevice& out, QTextStream& err)
{
    const std::optional<QSize> size =
        sizeOf(options.size.isEmpty() ? u"1920x1080"_s : options.size);
    // A bad size is refused only when an image is asked for. The cast gives null when main made a
    // plain QCoreApplication. Past this test, a non-empty options.png means that `size` holds a
    // value, which the writeImage call relies on.
    if (!options.png.isEmpty() && (!size || !qobject_cast<QGuiApplication*>(qApp))) {
        err << filled(Localisation::Cli_CarteTaille(), {options.size}) << '\n';
        err.flush();
        return ExitFailed;
    }
    const std::optional<QString> iniPath = sceneryIniPath(options.ini, err);
    if (!iniPath)
        return ExitFailed;
    const scan::InstallScan scanned = scan::scanInstall({*iniPath, dataFolder(err), {}, {}, {}});
    if (!scanned.install) {
        err << scanned.refusal(Localisation::Cli_CarteIlisible()) << '\n';
        err.flush();
        return ExitFailed;
    }
    const scan::Install& install = *scanned.install;
    const scan::InstallMap map = scan::mapOf(install);
    const QStringList warnings = install.warnings + map.notes;
    if (!options.png.isEmpty() && !writeImage(absolutePathText(options.png), *size, map, install)) {
        err << filled(Localisation::Cli_CarteImageImposs(), {options.png}) << '\n';
        err.flush();
        return ExitFailed;
    }
    OutputWriter writer(out);
    if (options.json) {
        writer.write(
            QJsonDocument(mapJson(map, install, warnings)).toJson(QJsonDocument::Indented));
    } else {
        QString text;
        // The line break is added after escapedControls has run, so it still ends the line of its
        // conflict.
        for (const scan::MapConflict& conflict : map.conflicts)
            text += escapedControls(conflict.tile.name() + u" : "_s + conflict.advice) + u'\n';
        text += filled(Localisation::Cli_CarteResume(),
                       {QString::number(map.tiles.size()), QString::number(map.airports.size()),
                        QString::number(map.conflicts.size())})
                + u'\n';
        writer.write(text);
        for (const QString& warning : warnings)
            err << escapedControls(warning) << '\n';
    }
    if (!writer.finish(err))
        return ExitFailed;
    err.flush();
    // Warnings do not count here: a map with three warnings and no conflict still ends with
    // ExitClean.
    return map.conflicts.isEmpty() ? ExitClean : ExitWithDialogs;
}

} // namespace kv::cli
