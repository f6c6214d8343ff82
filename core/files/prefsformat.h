#pragma once

#include "core/text/replacementtable.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The preferences file: one "key :@: value" line per setting, read leniently.
namespace kv::prefs {

inline const QString FileName = QStringLiteral("Kestrolvandium Prefs.txt");
// The program's data folder, under the platform's data root, holds the preferences, the lock and
// the cache of the pack scan.
inline const QString MakerIdentifier = QStringLiteral("org.kestrolvandium");
inline const QString DataFolderName = MakerIdentifier + QStringLiteral(".Kestrolvandium Datas");
// The platform's data root: %APPDATA% on Windows, the generic data location elsewhere.
QString systemDataRoot();
// Where the older layout kept its folder "Kestrolvandium": the data root on Windows, the
// configuration root elsewhere.
QString systemOlderDataRoot();
// The data folder under `dataRoot` (made first when missing, as the platform expects of programs),
// found, taken over from the older layout's folder in `olderRoot` (moved whole, or renamed where it
// is when it cannot be moved to another file system), or made; "" when it cannot be made. The
// window and the command line both call it, so whichever starts first takes the older folder over.
QString ensureDataFolder(const QString& dataRoot, const QString& olderRoot);
// Beside it: held by the copy of the program that owns the preferences.
inline const QString LockName = QStringLiteral("Kestrolvandium.lock");
inline const QString Separator = QStringLiteral(" :@: ");

// Everything the file holds. A default here is what a setting has when the file never set it.
struct Settings
{
    QRect window{-1, -1, 0, 0}; // left, top, width, height; -1, -1, 0, 0 when no place is stored
    int sourceModel = 0;        // -1 when neither source is chosen
    QString sourceFilePath;
    QString sourceUrl;
    bool archiveOldFile = false;
    QString archiveFolderPath;
    QString sceneryPackPath;
    qint16 wspecAheight = 0;
    QString pathSpecA;
    ReplacementTable tabSpecA;        // one key per column
    QRect reportWindow{-1, -1, 0, 0}; // the proposal's report, as `window`
    QRect checkWindow{-1, -1, 0, 0};  // the library check's report, as `window`
    QRect mapWindow{-1, -1, 0, 0};    // the map of the packs, as `window`

    friend bool operator==(const Settings&, const Settings&) = default;
};

// The keys as written, in the order they are written.
QStringList keyTexts();

// The file's text: every key in order, each line ended with `eol`. Paths lose their line endings.
QString write(const Settings& settings, const QString& eol);

struct Read
{
    Settings settings;
    int sourceModelOutOfRange = 0; // how many times a value outside 0..1 was met
};

// Applies the lines in file order over `base`, so that a setting the file does not mention keeps
// its value there: keys match whatever their case, the last occurrence wins, lines without the
// separator or with an unknown key are skipped.
Read read(const QStringList& lines, const Settings& base = {});

// The leading decimal number of a text (0 when there is none), truncated toward zero and then to
// 16 bits as a 16-bit integer would hold it.
qint16 lenientInt16(QStringView text);

// Where the window goes: the stored place when the window, at its stored size but no smaller than
// `minimum`, lies within the available screen area with its top at least 30 down; otherwise 30 and
// 60 inside that area, less 60 in each direction.
QRect placement(const QRect& stored, QSize minimum, const QRect& available);

} // namespace kv::prefs
