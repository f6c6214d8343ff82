#pragma once

#include "core/folderitem.h"

// Program-wide flags shared by every window.
namespace kv::Fncts {

// True while the program is idle: the menus and main controls take input.
inline bool DrapMenu = false;
// True once the main window has finished opening; the preferences are saved at close only then.
inline bool AinitProg = false;
// The preferences folder, once established; nil when there is none.
inline MaybeItem DossAppData;

} // namespace kv::Fncts
