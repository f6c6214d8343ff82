#pragma once

#include "core/files/folderitem.h"
#include "core/reorder/reorder.h"

// The step-by-step reordering, kept to check the fast one against.
namespace kv::reference {

QString TestModelScen(const QString& tabSeparatedLines);
QString TestFolderScen(const QString& tabSeparatedLines, const MaybeItem& folder);
void CreerSpack(SceneryTexts& texts, const MaybeItem& folder, UserIO& io);

} // namespace kv::reference
