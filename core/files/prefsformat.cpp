/*
 * Turns the preferences into lines of text and back, finds or makes the folder that holds them,
 * and decides where a stored window may reappear. One table pairs each key text with a writer and
 * a reader; saving, loading and the list of keys all walk it, so an entry added there serves all
 * three. Reading starts from a copy of the base settings and overwrites only what the lines
 * mention, and malformed numbers become 0 instead of stopping the load.
 */
#include "prefsformat.h"

#include "core/text/textpieces.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv::prefs {
namespace {

// A line break inside a value would end its line early and leave the rest to be read as a separate
// line.
QString withoutLineEndings(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// One key of the file: its text and how its value is written from the settings and read into them.
struct Key
{
    QString text;
    std::function<QString(const Settings&)> write;
    std::function<void(const QString& value, Read&)> read;
};

// The kinds of value the file holds.
Key path(const QString& text, QString Settings::*field)
{
    return {text, [field](const Settings& s) { return withoutLineEndings(s.*field); },
            [field](const QString& value, Read& r) { r.settings.*field = value; }};
}

Key flag(const QString& text, bool Settings::*field)
{
    // Only the whole word counts as true, in either case: "TRUE" sets the flag, while "1", "yes"
    // or an empty value clears it.
    return {text, [field](const Settings& s) { return s.*field ? u"True"_s : u"False"_s; },
            [field](const QString& value, Read& r) {
                r.settings.*field = value.compare(u"True", Qt::CaseInsensitive) == 0;
            }};
}

Key number(const QString& text, qint16 Settings::*field)
{
    return {text, [field](const Settings& s) { return QString::number(s.*field); },
            [field](const QString& value, Read& r) { r.settings.*field = lenientInt16(value); }};
}

// One column of the "Spécial A" table.
Key columns(const QString& text, QStringList ReplacementTable::*column)
{
    // A tab or a line break inside a cell would shift the cells after it, or start another key.
    const auto cellsOnOneLine = [](QStringList cells) {
        for (QString& cell : cells)
            cell = oneLine(std::move(cell));
        return cells.join(u'\t');
    };
    return {
        text,
        [column, cellsOnOneLine](const Settings& s) { return cellsOnOneLine(s.tabSpecA.*column); },
        [column](const QString& value, Read& r) {
            // Empty cells are kept, so rows stay aligned across the three columns; an empty value
            // gives one empty cell, not an empty list.
            r.settings.tabSpecA.*column = value.split(u'\t');
        }};
}

Key windowPlace(const QString& text, QRect Settings::*field)
{
    return {text,
            [field](const Settings& s) {
                const QRect& w = s.*field;
                return u"%1,%2,%3,%4"_s.arg(w.left()).arg(w.top()).arg(w.width()).arg(w.height());
            },
            [field](const QString& value, Read& r) {
                const QStringList fields = value.split(u',');
                // Missing fields count as 0 and extra ones are ignored: "10,20" gives left 10, top
                // 20 and no size.
                const auto part = [&](int i) {
                    return i < fields.size() ? lenientInt16(fields.at(i)) : qint16(0);
                };
                r.settings.*field = QRect(part(0), part(1), part(2), part(3));
            }};
}

Key sourceChoice(const QString& text)
{
    return {text, [](const Settings& s) { return QString::number(s.sourceModel); },
            [](const QString& value, Read& r) {
                const qint16 index = lenientInt16(value);
                const bool inRange = index >= 0 && index <= 1;
                // The count lets the caller learn that a value was replaced: -1 or 2 adds one and
                // selects source 0.
                r.sourceModelOutOfRange += inRange ? 0 : 1;
                r.settings.sourceModel = inRange ? index : 0;
            }};
}

// Every key, in the order the file lists them; the reader and the writer both walk this table.
const QList<Key>& keys()
{
    // Built on the first call and shared afterwards. The order here decides the order written, but
    // not what can be read, since lines are matched by key text.
    static const QList<Key> table = {
        windowPlace(u"Fenetre WinMain"_s, &Settings::window),
        sourceChoice(u"Source Model"_s),
        path(u"SourceFile_Path"_s, &Settings::sourceFilePath),
        path(u"SourceUrl"_s, &Settings::sourceUrl),
        flag(u"Archiv Old File"_s, &Settings::archiveOldFile),
        path(u"ArchivFolder_Path"_s, &Settings::archiveFolderPath),
        path(u"SceneryPack_Path"_s, &Settings::sceneryPackPath),
        number(u"WspecAheight"_s, &Settings::wspecAheight),
        path(u"PathSpecA"_s, &Settings::pathSpecA),
        columns(u"TabSpecAorg"_s, &ReplacementTable::org),
        columns(u"TabSpecAdest1"_s, &ReplacementTable::dest1),
        columns(u"TabSpecAdest2"_s, &ReplacementTable::dest2),
        windowPlace(u"Fenetre Rapport"_s, &Settings::reportWindow),
        windowPlace(u"Fenetre Verification"_s, &Settings::checkWindow),
        windowPlace(u"Fenetre Carte"_s, &Settings::mapWindow),
    };
    return table;
}

} // namespace

QString systemDataRoot()
{
#ifdef Q_OS_WIN
    // Empty when the variable is not set, which makes ensureDataFolder give up at its first test.
    return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

QString systemOlderDataRoot()
{
#ifdef Q_OS_WIN
    return systemDataRoot();
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
}

QString ensureDataFolder(const QString& dataRoot, const QString& olderRoot)
{
    if (dataRoot.isEmpty() || !QDir().mkpath(dataRoot))
        return {};
    const QString folder = QDir(dataRoot).filePath(DataFolderName);
    if (!QFileInfo(folder).isDir()) {
        // An empty root would make QDir look in the current working directory.
        if (!olderRoot.isEmpty()) {
            const QString older = QDir(olderRoot).filePath(QStringLiteral("Kestrolvandium"));
            if (QFileInfo(older).isDir() && !QDir().rename(older, folder))
                QDir(olderRoot).rename(QStringLiteral("Kestrolvandium"), DataFolderName);
        }
        // Still absent when there was no older folder, or when that one could only be renamed in
        // its own root; a new empty folder is then made here.
        if (!QFileInfo(folder).isDir())
            QDir().mkdir(folder);
    }
    // Tests the folder itself and not the result of mkdir, so one that another process made in the
    // meantime is accepted.
    return QFileInfo(folder).isDir() ? folder : QString();
}

QStringList keyTexts()
{
    QStringList texts;
    for (const Key& key : keys())
        texts << key.text;
    return texts;
}

QString write(const Settings& settings, const QString& eol)
{
    QString text;
    for (const Key& key : keys())
        text += key.text + Separator + key.write(settings) + eol;
    return text;
}

qint16 lenientInt16(QStringView text)
{
    // Anchored at the start only, so trailing text is ignored: "12 px" gives 12 and "1e3" gives
    // 1000.
    static const QRegularExpression number(u"^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"_s);
    const QRegularExpressionMatch match = number.match(text.toString());
    if (!match.hasMatch())
        return 0;
    double value = match.captured(0).trimmed().toDouble();
    // An exponent too large for a double, as in "1e999", yields infinity, which has no integer
    // value to convert.
    if (!std::isfinite(value))
        return 0;
    value = std::trunc(value);
    // Out of 64-bit range the low 16 bits are all zero anyway.
    if (value >= 9.2e18 || value <= -9.2e18)
        return 0;
    // Going through 64 bits and a mask makes the wrap explicit, as converting an out-of-range
    // double straight to qint16 is undefined. 70000 becomes 4464, 40000 becomes -25536, and -1
    // stays -1.
    return static_cast<qint16>(static_cast<quint16>(static_cast<qint64>(value) & 0xFFFF));
}

Read read(const QStringList& lines, const Settings& base)
{
    Read r{base, 0};
    for (const QString& line : lines) {
        // The first separator splits the line, so a value may contain the same characters. Its
        // surrounding spaces are part of it, even before an empty value.
        const qsizetype at = line.indexOf(Separator);
        if (at < 0)
            continue;
        const QStringView keyText = QStringView(line).left(at);
        for (const Key& key : keys()) {
            if (keyText.compare(key.text, Qt::CaseInsensitive) == 0) {
                key.read(line.mid(at + Separator.size()), r);
                break;
            }
        }
    }
    return r;
}

QRect placement(const QRect& stored, QSize minimum, const QRect& available)
{
    // The minimum enlarges only this trial rectangle; a place that fits is returned with its
    // stored size unchanged.
    const QRect shown(stored.topLeft(), stored.size().expandedTo(minimum));
    const bool fits = shown.left() >= available.left() && shown.top() >= available.top() + 30
                      && shown.right() <= available.right() && shown.bottom() <= available.bottom();
    if (fits)
        return stored;
    // Leaves 30 free on the left and right and 60 at the top: an area of 1920 by 1040 at 0,0 gives
    // 30,60 with size 1860 by 980.
    return QRect(available.left() + 30, available.top() + 60, available.width() - 60,
                 available.height() - 60);
}

} // namespace kv::prefs
