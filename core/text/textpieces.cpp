#include "textpieces.h"

#include "core/userio.h"

using namespace Qt::StringLiterals;

namespace kv {

QString FracTexte(const QString& text, qint16 piece, UserIO& io)
{
    const QStringList pieces = text.split(Placeholder);
    if (piece > 0 && pieces.size() >= piece)
        return pieces.at(piece - 1);
    io.internalError(InternalErrorHead + PlatformEol + u"FracTexte. Partie = "_s
                     + QString::number(piece) + PlatformEol + u' ' + PlatformEol + text);
    return {};
}

QString FillPlaceholders(const QString& text, const QStringList& values, UserIO& io)
{
    QString result = FracTexte(text, 1, io);
    for (qsizetype i = 0; i < values.size(); ++i)
        result += values.at(i) + FracTexte(text, static_cast<qint16>(i + 2), io);
    return result;
}

QString FillPlaceholders(const QString& text, const QStringList& values)
{
    const QStringList pieces = text.split(Placeholder);
    QString result = pieces.constFirst();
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
