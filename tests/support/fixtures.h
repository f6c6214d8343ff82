#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable QString values in assertion messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(u"|").toStdString() << ']';
}
QT_END_NAMESPACE

namespace kv::test {

// "SCENERY_PACK Custom Scenery/<name>/" and its switched-off form.
QString en(const QString& name);
QString dis(const QString& name);

// A scenery-pack text: the header, then the lines, joined with line feeds.
QString spack(const QStringList& lines);

// Writes bytes to a file, creating its folders; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace kv::test
