#include "filetypes.h"

#include "core/text/localisation.h"

using namespace Qt::StringLiterals;

namespace kv {

const FileType& TextPlain()
{
    static const FileType type{
        u"text/plain"_s,
        u".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt;.ini;.acf"_s,
        u"public.text"_s,
        u"public.content"_s,
    };
    return type;
}

bool ExtInFileType(const QString& ext)
{
    // Split once and kept for the life of the program.
    static const QStringList extensions = TextPlain().extensions.split(u';');
    return !ext.isEmpty() && extensions.contains(ext, Qt::CaseInsensitive);
}

QString dialogFilter(const FileType& type)
{
    QStringList patterns;
    for (const QString& ext : type.extensions.split(u';'))
        patterns << u'*' + ext;
    // The dialogs show the name alone; the patterns are what they filter by.
    return Localisation::Txt_FiltreTexte() + u" ("_s + patterns.join(u' ') + u')';
}

} // namespace kv
