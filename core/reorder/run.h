#pragma once

#include "core/files/folderitem.h"
#include "reorder.h"

namespace kv {

class UserIO;

// What a run does once TextModel holds the model as read or fetched: reads the user's file named
// by `spackPathText`, checks and normalises both texts, and reorders against the folder that holds
// the user's file, whose stamp goes to SourceStamp. On a failed check the failing text carries its
// error and TextDestSpack the error marker. Returns whether a result was built.
bool RunChecksAndReorder(SceneryTexts& texts, const QString& spackPathText, UserIO& io,
                         const PathContext& context = PathContext::system());

} // namespace kv
