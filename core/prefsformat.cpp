/*
 * Converts the preferences between the Settings structure and lines of text, and decides where the
 * window goes. write() walks allKeys() and joins each key text, the separator and the value;
 * read() splits each line at the separator, finds the key through the same two functions and fills
 * the matching member of Read. Numbers pass through lenientInt16, so damaged ones become some
 * 16-bit value and do not stop the reading. placement() then judges the stored window position
 * against the screen.
 */
#include "prefsformat.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv::prefs {
namespace {

// One setting takes one line, so a line ending inside a value would cut it short when read back:
// "a", a line feed and "b" become "ab".
QString withoutLineEndings(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

} // namespace

QString keyText(Key key)
{
    // These texts are the file format itself. After a change to one, read() skips the lines that
    // carry the old text.
    switch (key) {
    case Key::WindowGeometry:
        return u"Fenetre WinMain"_s;
    case Key::SourceModel:
        return u"Source Model"_s;
    case Key::SourceFilePath:
        return u"SourceFile_Path"_s;
    case Key::SourceUrl:
        return u"SourceUrl"_s;
    case Key::ArchiveOldFile:
        return u"Archiv Old File"_s;
    case Key::ArchiveFolderPath:
        return u"ArchivFolder_Path"_s;
    case Key::SceneryPackPath:
        return u"SceneryPack_Path"_s;
    case Key::WspecAheight:
        return u"WspecAheight"_s;
    case Key::PathSpecA:
        return u"PathSpecA"_s;
    case Key::TabSpecAorg:
        return u"TabSpecAorg"_s;
    case Key::TabSpecAdest1:
        return u"TabSpecAdest1"_s;
    case Key::TabSpecAdest2:
        return u"TabSpecAdest2"_s;
    }
    return {};
}

const QList<Key>& allKeys()
{
    // This list drives both directions: a key left out of it is neither written nor recognised.
    static const QList<Key> keys = {
        Key::WindowGeometry,    Key::SourceModel,     Key::SourceFilePath, Key::SourceUrl,
        Key::ArchiveOldFile,    Key::ArchiveFolderPath, Key::SceneryPackPath, Key::WspecAheight,
        Key::PathSpecA,         Key::TabSpecAorg,     Key::TabSpecAdest1,  Key::TabSpecAdest2,
    };
    return keys;
}

QString write(const Settings& s, const QString& eol)
{
    const auto value = [&](Key key) -> QString {
        switch (key) {
        case Key::WindowGeometry:
            return u"%1,%2,%3,%4"_s.arg(s.window.left()).arg(s.window.top()).arg(s.window.width()).arg(
                s.window.height());
        case Key::SourceModel:
            return QString::number(s.sourceModel);
        case Key::SourceFilePath:
            return withoutLineEndings(s.sourceFilePath);
        case Key::SourceUrl:
            return withoutLineEndings(s.sourceUrl);
        case Key::ArchiveOldFile:
            return s.archiveOldFile ? u"True"_s : u"False"_s;
        case Key::ArchiveFolderPath:
            return withoutLineEndings(s.archiveFolderPath);
        case Key::SceneryPackPath:
            return withoutLineEndings(s.sceneryPackPath);
        case Key::WspecAheight:
            return QString::number(s.wspecAheight);
        case Key::PathSpecA:
            return s.pathSpecA;
        case Key::TabSpecAorg:
            // The list shares one line with tabs between its items, and read() splits at the same
            // character.
            return s.tabSpecAorg.join(u'\t');
        case Key::TabSpecAdest1:
            return s.tabSpecAdest1.join(u'\t');
        case Key::TabSpecAdest2:
            return s.tabSpecAdest2.join(u'\t');
        }
        return {};
    };
    QString text;
    for (const Key key : allKeys())
        text += keyText(key) + Separator + value(key) + eol;
    return text;
}

qint16 lenientInt16(QStringView text)
{
    // The match is anchored at the start only, so what follows the number is ignored: " 12px"
    // gives 12, "1.5e3" gives 1500 and "px12" gives 0.
    static const QRegularExpression number(u"^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"_s);
    const QRegularExpressionMatch match = number.match(text.toString());
    if (!match.hasMatch())
        return 0;
    double value = match.captured(0).trimmed().toDouble();
    if (!std::isfinite(value))
        return 0;
    value = std::trunc(value);
    // Out of 64-bit range the low 16 bits are all zero anyway.
    if (value >= 9.2e18 || value <= -9.2e18)
        return 0;
    // Keeps the low 16 bits and takes them as signed: 70000 becomes 4464 and 40000 becomes -25536.
    return static_cast<qint16>(static_cast<quint16>(static_cast<qint64>(value) & 0xFFFF));
}

Read read(const QStringList& lines)
{
    Read r;
    for (const QString& line : lines) {
        // The first separator divides the line, so a value may itself contain the separator text.
        const qsizetype at = line.indexOf(Separator);
        if (at < 0)
            continue;
        const QString key = line.left(at);
        const QString value = line.mid(at + Separator.size());
        std::optional<Key> found;
        for (const Key candidate : allKeys()) {
            if (key.compare(keyText(candidate), Qt::CaseInsensitive) == 0) {
                found = candidate;
                break;
            }
        }
        if (!found)
            continue;
        switch (*found) {
        case Key::WindowGeometry: {
            const QStringList fields = value.split(u',');
            // A short geometry line is accepted, with 0 for each missing field: "10,40" gives left
            // 10, top 40 and no width or height.
            const auto field = [&](int i) { return i < fields.size() ? lenientInt16(fields.at(i)) : qint16(0); };
            r.left = field(0);
            r.top = field(1);
            r.width = field(2);
            r.height = field(3);
            break;
        }
        case Key::SourceModel: {
            const qint16 index = lenientInt16(value);
            if (index < 0 || index > 1) {
                // The value has already been cut to 16 bits here, so 65537 arrives as 1 and is
                // accepted, while 2 is counted and replaced by 0.
                ++r.sourceModelOutOfRange;
                r.sourceModel = 0;
            } else {
                r.sourceModel = index;
            }
            break;
        }
        case Key::SourceFilePath:
            r.sourceFilePath = value;
            break;
        case Key::SourceUrl:
            r.sourceUrl = value;
            break;
        case Key::ArchiveOldFile:
            // Whatever is not "true" in some letter case, an empty value included, sets the option
            // to false rather than leaving it unset.
            r.archiveOldFile = value.compare(u"True", Qt::CaseInsensitive) == 0;
            break;
        case Key::ArchiveFolderPath:
            r.archiveFolderPath = value;
            break;
        case Key::SceneryPackPath:
            r.sceneryPackPath = value;
            break;
        case Key::WspecAheight:
            r.wspecAheight = lenientInt16(value);
            break;
        case Key::PathSpecA:
            r.pathSpecA = value;
            break;
        case Key::TabSpecAorg:
            // An empty value yields a list with one empty string, not an empty list.
            r.tabSpecAorg = value.split(u'\t');
            break;
        case Key::TabSpecAdest1:
            r.tabSpecAdest1 = value.split(u'\t');
            break;
        case Key::TabSpecAdest2:
            r.tabSpecAdest2 = value.split(u'\t');
            break;
        }
    }
    return r;
}

QRect placement(qint16 left, qint16 top, qint16 width, qint16 height, QSize currentSize, QSize screen)
{
    // On a 1920 by 1080 screen, a window now 800 by 600 may start at left 1120, since 1920 is not
    // less than 1920, but not at 1121; a rejected place gives 30, 60, 1860, 1020. The -1 that Read
    // starts with is rejected too, so a file without a geometry line gets this default.
    const bool rejected = left < 0 || top < 30 || screen.width() < currentSize.width() + left
                          || screen.height() < currentSize.height() + top;
    if (rejected)
        return QRect(30, 60, screen.width() - 60, screen.height() - 60);
    return QRect(left, top, width, height);
}

} // namespace kv::prefs
