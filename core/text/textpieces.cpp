/*
 * Turns strings and a byte count into the form that messages, captions, table cells or a terminal
 * need. The functions share no state and do not call each other. Each builds or edits its own
 * copy, so the caller's text stays as it was.
 */
#include "textpieces.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

QString FillPlaceholders(const QString& text, const QStringList& values)
{
    // Splitting gives at least one piece, even for an empty text, so constFirst() is valid;
    // value() gives an empty string past the end of the list.
    const QStringList pieces = text.split(Placeholder);
    QString result = pieces.constFirst();
    for (qsizetype i = 1; i < pieces.size(); ++i)
        result += values.value(i - 1) + pieces.at(i);
    return result;
}

QString escapedControls(QStringView text, bool keepLineFeeds)
{
    const auto control = [keepLineFeeds](char16_t u) {
        return (u < 0x20 && !(keepLineFeeds && u == u'\n')) || (u >= 0x7F && u <= 0x9F)
               || u == 0x2028 || u == 0x2029;
    };
    if (std::none_of(text.begin(), text.end(), [&](QChar c) { return control(c.unicode()); }))
        return text.toString();
    QString shown;
    shown.reserve(text.size() + 16);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!control(u))
            shown += c;
        else if (u == u'\n')
            shown += u"\\n";
        else if (u == u'\r')
            shown += u"\\r";
        else if (u == u'\t')
            shown += u"\\t";
        else if (u <= 0x7F)
            shown += u"\\x"_s + QString::number(u, 16).rightJustified(2, u'0').toUpper();
        else
            shown += u"\\u"_s + QString::number(u, 16).rightJustified(4, u'0').toUpper();
    }
    return shown;
}

QString MenuLabEt(const QString& text, bool direction)
{
    QString result = text;
    if (direction)
        result.replace(u'&', u"&&"_s);
    else
        result.replace(u"&&"_s, u"&"_s);
    return result;
}

QString oneLine(QString cell)
{
    for (QChar& c : cell) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return cell;
}

QString sizeText(qint64 bytes)
{
    // The traditional format divides by 1024, not 1000: 1536 bytes come out as 1.5 of the next
    // unit.
    return QLocale(QLocale::French).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace kv
