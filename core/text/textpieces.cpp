/*
 * Cuts, joins and cleans short texts for display, with no dialogs and no state of its own.
 */
#include "textpieces.h"

using namespace Qt::StringLiterals;

namespace kv {

QString FillPlaceholders(const QString& text, const QStringList& values)
{
    // split() gives at least one piece, even for an empty text, so constFirst() below is valid.
    const QStringList pieces = text.split(Placeholder);
    QString result = pieces.constFirst();
    // value() gives an empty string past the end of the list.
    for (qsizetype i = 1; i < pieces.size(); ++i)
        result += values.value(i - 1) + pieces.at(i);
    return result;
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

} // namespace kv
