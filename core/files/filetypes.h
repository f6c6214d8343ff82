#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// The one file type the program knows: plain text, by extension.
struct FileType
{
    QString name;
    QString extensions; // ";"-separated, each with its dot
    QString typeIdentifier;
    QString conformsTo;
};

const FileType& TextPlain();

// True when `ext` (with its dot, any letter case) is one of TextPlain's extensions.
bool ExtInFileType(const QString& ext);

// The filter of a file dialog for the file type: a readable name, then its patterns
// ("Fichiers texte (*.asc … *.ini *.acf)").
QString dialogFilter(const FileType& type);

} // namespace kv
