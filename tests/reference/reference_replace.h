#pragma once

#include "core/replace/replace.h"

// The replacement processing in its plainest form, with Qt's own case-insensitive search and
// replace: the fast one must give the same outputs and counts.
namespace kv::reference {

replace::Run applyTable(const QString& source, const ReplacementTable& table, const QString& eol);

} // namespace kv::reference
