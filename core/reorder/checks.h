#pragma once

#include "core/files/folderitem.h"

#include <QList>
#include <QString>

namespace kv {

// Folder names that tab-separated model lines name more than once, as a ready French message;
// "" when every name is unique.
QString TestModelScen(const QString& tabSeparatedLines);
// The same over a list of lines (each still cut at its tabs).
QString TestModelScen(const QList<QStringView>& lines);

// Compares the folder names that tab-separated lines name with the real sub-folders of `folder`:
// sub-folders no line names, then names no sub-folder matches. "" when both agree, and also when
// the folder cannot be listed (there is nothing to compare with).
QString TestFolderScen(const QString& tabSeparatedLines, const MaybeItem& folder);
QString TestFolderScen(const QList<QStringView>& lines, const MaybeItem& folder);

} // namespace kv
