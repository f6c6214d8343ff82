#pragma once

#include "replace.h"

namespace kv::replace {

// An output name must name a file in the source's own folder.
bool isSafeOutputName(const QString& name);

// Writes `bytes` as the file `name` in `folder`, whole or not at all (see writeWholeFile); a link
// of that name is replaced, not followed, so that an output never lands outside the folder. Returns
// false on failure.
bool replaceFileAtomically(const FolderItem& folder, const QString& name, const QByteArray& bytes);

} // namespace kv::replace

class QObject;

namespace kv {

class UserIO;

// Writes the outputs of a run next to the source file, with the questions and warnings for each,
// which belong to `window`. `outputs` is 2 after the user chose to go on, 0 otherwise.
void writeOutputs(const FolderItem& sourceFile, const ReplacementTable& table,
                  const replace::Run& run, int outputs, UserIO& io, QObject* window = nullptr);

} // namespace kv
