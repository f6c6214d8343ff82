#pragma once

#include "core/files/folderitem.h"
#include "core/text/replacementtable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The "Spécial A" replacement tool without its window: the table, the replacements, the outputs.
namespace kv::replace {

struct Row
{
    QString org;
    QString dest1;
    QString dest2;
};

// The headings and rows restored from columns of any lengths; missing cells are empty and a
// missing heading is nullopt (the field keeps its text).
struct Restored
{
    std::optional<QString> orgHeading;
    std::optional<QString> dest1Heading;
    std::optional<QString> dest2Heading;
    QList<Row> rows;
};
Restored restoreTable(const ReplacementTable& table);

// The table in the clipboard's form: the headings, an empty line, then one line per row, cells
// separated by tabs, every line ended with `eol`.
QString clipboardText(const Row& headings, const QList<Row>& rows, const QString& eol);

// The two outputs and the report of one run over the table.
struct Run
{
    std::array<QString, 3> texts; // the source, output 1, output 2
    QString report;               // one line per row with an original: " • n x “original”"
};
// The rows apply in order, each to what the rows before it left, every occurrence left to right;
// the counts are taken on the unchanged source. `blockSize` is how much text is worked on at once
// (tests make it small).
Run applyTable(const QString& source, const ReplacementTable& table, const QString& eol,
               qsizetype blockSize = 256);

// The file that a drop makes the source: one existing text file (by extension), a link followed
// once; nullopt for no file, several, a folder, a broken or chained link, or another extension.
MaybeItem acceptDrop(const QList<MaybeItem>& dropped);

} // namespace kv::replace
