#include "localisation.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace Localisation {
namespace {

// Each stored default begins with a double dagger that flags it as a localisable default; the
// lookup never returns it.
constexpr char16_t DefaultMarker = u'\u2021';
constexpr QStringView QualifiedPrefix = u"Localisation.";

struct StoredText
{
    QStringView key;
    QStringView storedDefault;
};

// Pasting u"" before the stringised key turns it into a UTF-16 literal, which a QStringView can
// hold without a copy.
constexpr StoredText Texts[] = {
#define KV_TEXT(key, storedDefault) {u"" #key, storedDefault},
#include "localisedtexts.inc"
#undef KV_TEXT
};

QString textFromStore(QStringView storedDefault, QStringView /*language*/)
{
    // No translations are held: every language gets the French default.
    QStringView text = storedDefault;
    // One marker at most is removed; a default stored without it is returned whole.
    if (text.startsWith(DefaultMarker))
        text = text.mid(1);
    return text.toString();
}

} // namespace

QString lookup(QStringView qualifiedName, QStringView language)
{
    // The match is case-sensitive: "Localisation.Btn_Ok" leaves the key "Btn_Ok", while a bare
    // "Btn_Ok" gives a null string.
    if (!qualifiedName.startsWith(QualifiedPrefix))
        return {};
    const QStringView key = qualifiedName.mid(QualifiedPrefix.size());
    for (const StoredText& entry : Texts) {
        if (entry.key == key)
            return textFromStore(entry.storedDefault, language);
    }
    return {};
}

QStringList keys()
{
    QStringList result;
    result.reserve(static_cast<qsizetype>(std::size(Texts)));
    for (const StoredText& entry : Texts)
        result << entry.key.toString();
    return result;
}

// Each text's function holds its own default: no search of the table for the texts the program
// shows line after line.
#define KV_TEXT(key, storedDefault)                                                                \
    QString key(QStringView language)                                                              \
    {                                                                                              \
        return textFromStore(storedDefault, language);                                             \
    }
#include "localisedtexts.inc"
#undef KV_TEXT

} // namespace Localisation
