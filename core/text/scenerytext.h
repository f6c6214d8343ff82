#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The text format of X-Plane's scenery_packs.ini, shared by model files and the user's file.
namespace kv {

inline const QString TxtEoF = QStringLiteral("\n");
inline constexpr qsizetype LgTxtEoF = 1;
// Every scenery-pack text begins with these three lines.
inline const QString TxtDebSpack = QStringLiteral("I\n1000 version\nSCENERY");
inline constexpr qsizetype LgTxtDebSpack = 22;
inline constexpr qsizetype HeaderLineCount = 3;

inline const QString ErrorMarker = QStringLiteral("### Error ###");
inline constexpr qsizetype LgTxtErreur = 13;

inline const QString PrefixEnabled = QStringLiteral("SCENERY_PACK ");
inline const QString PrefixDisabled = QStringLiteral("SCENERY_PACK_DISABLED ");
inline const QString EntryEnabledCustom = QStringLiteral("SCENERY_PACK Custom Scenery/");
inline const QString EntryDisabledCustom = QStringLiteral("SCENERY_PACK_DISABLED Custom Scenery/");

// Character offsets of line starts, as the colour lists hold them.
using OffsetList = QList<qint64>;

// A scenery-pack text that was not UTF-8 (UTF-16, a legacy 8-bit encoding). It is refused like
// the others, never guessed at, but named for what it is.
inline const QString NotUtf8Error = QStringLiteral("### Error ###  not UTF-8 text");
// The largest model or scenery-pack file read or fetched: far beyond any real one (20,000 packs
// make about 1.5 MB), and small enough that a file picked by mistake is refused at once.
inline constexpr qint64 MaxSceneryTextBytes = qint64(64) * 1024 * 1024;
inline const QString TooLargeError = QStringLiteral("### Error ###  file larger than 64 MiB");
// A file that another program was writing while it was read: what was read may be only part of it.
inline const QString ChangingError =
    QStringLiteral("### Error ###  file changed while it was being read");
// Decodes UTF-8 bytes, dropping a leading byte-order mark; nullopt when they are not valid UTF-8.
std::optional<QString> decodeUtf8Strict(QByteArrayView bytes);
// The same, with replacement characters for invalid bytes (for texts the program writes itself).
QString decodeUtf8Text(const QByteArray& bytes);

// The "Custom Scenery" folder name that an entry line names, or "".
QString RetScenLigne(QStringView line);
// The same, as a view into the line.
QStringView folderNameOf(QStringView line);

// Offset at which line last + 1 begins when `lines` are joined with separators of eolLength
// characters; 0 for last = -1.
qint64 LongTxtTab(const QStringList& lines, qint64 eolLength, qint64 last);

QStringList splitLines(const QString& text);
// The same lines as views into the text, which must outlive them.
QList<QStringView> lineViews(const QString& text);
QString joinLines(const QStringList& lines);
// Removes empty elements from the end.
void dropTrailingEmpty(QStringList& lines);
void dropTrailingEmpty(QList<QStringView>& lines);

// The same entry in the other on/off state, or "" for a line that is no entry.
QString counterpart(QStringView line);

// Letter case is ignored in every comparison of lines.
inline bool sameLine(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether a text is one of the error texts: it begins with the marker, letter case ignored as in
// every comparison of the program's texts.
bool isErrorText(QStringView text);
bool beginsWithHeader(QStringView text);
// Every CR LF, lone CR and LF becomes TxtEoF.
QString normaliseLineEndings(const QString& text);
// Qt's line and paragraph separators (U+2028, U+2029), which text widgets hand back for line
// breaks, become TxtEoF: no invisible separator reaches a file.
QString withLineFeeds(QString text);

// The error text that stands for a failed fetch: the marker, the error number, a space, the
// message.
QString fetchErrorText(int errorNumber, const QString& message);

// Applies the run's check to a text just read or fetched: an empty text becomes the "empty" error,
// a text without the header the "Content should begin with" error, which quotes its first
// QuotedTextChars characters; NotUtf8Error and TooLargeError stay as they are; a good text has its
// line endings normalised. ChangingError stays as it is too. Returns whether the text passed.
inline constexpr qsizetype QuotedTextChars = 4096;
bool checkSceneryText(QString& text);

} // namespace kv
