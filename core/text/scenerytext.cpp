/*
 * Decodes, checks and takes apart scenery-pack texts. Raw bytes become a QString, checkSceneryText
 * then accepts and normalises it or turns it into an error text, and the line helpers work on the
 * result. They split on a lone LF, so a text must be normalised first or a CR stays at the end of
 * its lines. Errors travel in the text itself, recognised by their marker.
 */
#include "scenerytext.h"

#include "lineindex.h"
#include "textpieces.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QByteArrayView withoutByteOrderMark(QByteArrayView bytes)
{
    static constexpr char Bom[] = "\xEF\xBB\xBF";
    return bytes.startsWith(Bom) ? bytes.sliced(3) : bytes;
}

} // namespace

std::optional<QString> decodeUtf8Strict(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of keeping it
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError() means something only after
    // it.
    QString text = decoder.decode(withoutByteOrderMark(bytes));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString decodeUtf8Text(const QByteArray& bytes)
{
    return QString::fromUtf8(withoutByteOrderMark(bytes));
}

QStringView folderNameOf(QStringView line)
{
    const qsizetype n = line.size();
    // Most lines begin with one of the prefixes; the other one cannot then come earlier.
    static const QString CustomScenery = EntryEnabledCustom.sliced(PrefixEnabled.size());
    // For "SCENERY_PACK Custom Scenery/Paris/" start is 13, then 28 after the folder part; the
    // slash is at 33, which leaves "Paris".
    qsizetype start = prefixLength(entryPrefixOf(line));
    if (start > 0 && startsWithIgnoringCase(line.sliced(start), CustomScenery)) {
        start += CustomScenery.size();
        const qsizetype slash = line.indexOf(u'/', start);
        return slash < 0 ? QStringView() : line.mid(start, slash - start);
    }
    // Entries outside Custom Scenery also get here, and the search covers the whole line, not just
    // its beginning.
    qsizetype pe = line.indexOf(EntryEnabledCustom, 0, Qt::CaseInsensitive);
    qsizetype pd = line.indexOf(EntryDisabledCustom, 0, Qt::CaseInsensitive);
    if (pe < 0)
        pe = n;
    if (pd < 0)
        pd = n;
    // Whichever prefix comes first in the line names the folder.
    start = pd < pe ? pd + EntryDisabledCustom.size() : pe + EntryEnabledCustom.size();
    // With neither prefix found, start is n plus a prefix length, so this test covers that case as
    // well as a line that ends right after the prefix.
    if (start >= n)
        return {};
    const qsizetype slash = line.indexOf(u'/', start);
    if (slash < 0)
        return {};
    return line.mid(start, slash - start);
}

QString RetScenLigne(QStringView line)
{
    return folderNameOf(line).toString();
}

qint64 LongTxtTab(const QStringList& lines, qint64 eolLength, qint64 last)
{
    // For the three header lines with a one-character separator and last = 2: 2 + 13 + 8 = 23. A
    // last beyond the list stops at its end.
    qint64 total = 0;
    for (qint64 i = 0; i <= last && i < lines.size(); ++i)
        total += lines.at(i).size() + eolLength;
    return total;
}

QStringList splitLines(const QString& text)
{
    return text.split(TxtEoF);
}

QList<QStringView> lineViews(const QString& text)
{
    QList<QStringView> lines;
    lines.reserve(text.size() / 32 + 16);
    const QStringView all(text);
    const QChar eol = TxtEoF.at(0);
    qsizetype start = 0;
    for (qsizetype end = all.indexOf(eol); end >= 0; end = all.indexOf(eol, start)) {
        lines << all.sliced(start, end - start);
        start = end + 1;
    }
    // What follows the last LF is added even when empty, as split() does: "a\n" gives "a" and "",
    // and an empty text gives one empty line.
    lines << all.sliced(start);
    return lines;
}

QString joinLines(const QStringList& lines)
{
    return lines.join(TxtEoF);
}

void dropTrailingEmpty(QStringList& lines)
{
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
}

void dropTrailingEmpty(QList<QStringView>& lines)
{
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
}

QString counterpart(QStringView line)
{
    // The enabled prefix ends with a space where the disabled one has an underscore, so a line
    // matches one at most. The new prefix has standard capitals; the rest keeps its own.
    if (line.startsWith(PrefixDisabled, Qt::CaseInsensitive))
        return PrefixEnabled + line.mid(PrefixDisabled.size()).toString();
    if (line.startsWith(PrefixEnabled, Qt::CaseInsensitive))
        return PrefixDisabled + line.mid(PrefixEnabled.size()).toString();
    return {};
}

bool isErrorText(QStringView text)
{
    return text.left(LgTxtErreur).compare(ErrorMarker, Qt::CaseInsensitive) == 0;
}

bool beginsWithHeader(QStringView text)
{
    return text.left(LgTxtDebSpack).compare(TxtDebSpack, Qt::CaseInsensitive) == 0;
}

QString normaliseLineEndings(const QString& text)
{
    QString result = text;
    // CR LF pairs go first; replacing lone CRs before them would turn each pair into two line
    // ends.
    result.replace(u"\r\n"_s, TxtEoF);
    result.replace(u'\r', TxtEoF.at(0));
    return result;
}

QString withLineFeeds(QString text)
{
    // One character replaces one, so offsets into the text stay valid.
    text.replace(QChar::LineSeparator, TxtEoF.at(0));
    text.replace(QChar::ParagraphSeparator, TxtEoF.at(0));
    return text;
}

QString fetchErrorText(int errorNumber, const QString& message)
{
    // No space follows the marker: 404 and "Not Found" give "### Error ###404 Not Found".
    return ErrorMarker + QString::number(errorNumber) + u' ' + message;
}

namespace {

// The beginning of a refused text, enough to see what was read: a whole file picked by mistake
// would otherwise fill the text area or the terminal.
QString quoted(const QString& text)
{
    if (text.size() <= QuotedTextChars)
        return text;
    qsizetype length = QuotedTextChars;
    // Cutting after a high surrogate would leave half a character, so the quote then stops at
    // 4095.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + PlatformEol + u'…';
}

} // namespace

bool checkSceneryText(QString& text)
{
    // These would fail the header test below and be wrapped in a second, misleading message.
    if (text == NotUtf8Error || text == TooLargeError || text == ChangingError)
        return false;
    if (text.isEmpty()) {
        text = ErrorMarker + u"  empty"_s;
        return false;
    }
    // A file saved by a Windows editor ends its header lines with CR LF: compared after the line
    // endings are normalised, it passes; a refused text is quoted as it was read.
    QString normalised = normaliseLineEndings(text);
    if (!beginsWithHeader(normalised)) {
        // The right side is built in full before the assignment, so quoted() still sees the text
        // as read.
        text = ErrorMarker + u"  Content should begin with :"_s + PlatformEol + TxtDebSpack
               + PlatformEol + PlatformEol + QString(89, u'*') + PlatformEol + quoted(text);
        return false;
    }
    text = std::move(normalised);
    return true;
}

} // namespace kv
