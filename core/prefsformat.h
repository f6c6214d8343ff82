#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The preferences file: one "key :@: value" line per setting, read leniently.
namespace kv::prefs {

inline const QString FileName = QStringLiteral("Kestrolvandium Prefs.txt");
inline const QString Separator = QStringLiteral(" :@: ");

enum class Key {
    WindowGeometry,
    SourceModel,
    SourceFilePath,
    SourceUrl,
    ArchiveOldFile,
    ArchiveFolderPath,
    SceneryPackPath,
    WspecAheight,
    PathSpecA,
    TabSpecAorg,
    TabSpecAdest1,
    TabSpecAdest2,
};

// The keys as written, in the order they are written.
QString keyText(Key key);
const QList<Key>& allKeys();

// Everything the file holds.
struct Settings
{
    QRect window;     // left, top, width, height
    int sourceModel = 0; // -1 when neither source is chosen
    QString sourceFilePath;
    QString sourceUrl;
    bool archiveOldFile = false;
    QString archiveFolderPath;
    QString sceneryPackPath;
    qint16 wspecAheight = 0;
    QString pathSpecA;
    QStringList tabSpecAorg;
    QStringList tabSpecAdest1;
    QStringList tabSpecAdest2;
};

// The file's text: every key in order, each line ended with `eol`. Paths lose their line endings.
QString write(const Settings& settings, const QString& eol);

// What a file sets; a setting it does not mention stays unset and keeps the window's own value.
struct Read
{
    qint16 left = -1;
    qint16 top = -1;
    qint16 width = 0;
    qint16 height = 0;
    std::optional<int> sourceModel;   // 0 or 1
    int sourceModelOutOfRange = 0;    // how many times a value outside 0..1 was met
    std::optional<QString> sourceFilePath;
    std::optional<QString> sourceUrl;
    std::optional<bool> archiveOldFile;
    std::optional<QString> archiveFolderPath;
    std::optional<QString> sceneryPackPath;
    std::optional<qint16> wspecAheight;
    std::optional<QString> pathSpecA;
    std::optional<QStringList> tabSpecAorg;
    std::optional<QStringList> tabSpecAdest1;
    std::optional<QStringList> tabSpecAdest2;
};

// Applies the lines in file order: keys match whatever their case, the last occurrence wins, lines
// without the separator or with an unknown key are skipped.
Read read(const QStringList& lines);

// The leading decimal number of a text (0 when there is none), truncated toward zero and then to
// 16 bits as a 16-bit integer would hold it.
qint16 lenientInt16(QStringView text);

// Where the window goes: the stored place, or 30, 60 and the screen less 60 when the stored left
// is negative, the top above 30, or the window would overflow the screen at its current size.
QRect placement(qint16 left, qint16 top, qint16 width, qint16 height, QSize currentSize, QSize screen);

} // namespace kv::prefs
