#pragma once

#include "core/files/folderitem.h"

// Program-wide values shared by every window. The busy/idle flag is an IdleFlag, handed down.
namespace kv::Fncts {

// True once the main window has finished opening; the preferences are saved at close only then.
inline bool AinitProg = false;
// The preferences folder, once established; nil when there is none.
inline MaybeItem DossAppData;

} // namespace kv::Fncts
