#pragma once

#include <QString>
#include <QStringList>

// Every French text the user sees, one function per key. The language argument selects a language;
// empty means the user's current one. French is the only language the program holds.
namespace Localisation {

#define KV_TEXT(key, storedDefault) QString key(QStringView language = {});
#include "localisedtexts.inc"
#undef KV_TEXT

// Looks a text up by its qualified name ("Localisation.Btn_Ok"); empty for an unknown name.
QString lookup(QStringView qualifiedName, QStringView language = {});

// Every key of the module, in the order of its table.
QStringList keys();

} // namespace Localisation
