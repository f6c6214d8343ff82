#pragma once

#include <QStringList>

namespace kv {

// The "Spécial A" table as the program keeps it, between the tool's openings and in the
// preferences: three columns, element 0 of each its heading (the source file name, the output-1
// name, the output-2 name), elements 1 to n the rows. A stored table may have columns of different
// lengths.
struct ReplacementTable
{
    QStringList org;
    QStringList dest1;
    QStringList dest2;

    friend bool operator==(const ReplacementTable&, const ReplacementTable&) = default;
};

} // namespace kv
