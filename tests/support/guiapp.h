#pragma once

#include "utilities/idleflag.h"
#include "utilities/programstate.h"

#include <QString>

class QAction;

namespace kv {
class App;
class Desktop;
class GuiDialogs;
class WinMain;
class WinSpecA;
} // namespace kv

namespace kv::test {

// The application object of a window test program, and what it holds.
App& app();
IdleFlag& idle();
ProgramState& state();

// The program's windows over these fakes, the main window opened as at a start; the program state
// starts afresh. The windows stay until the next call or `closeWindows`.
WinMain& openMainWindow(GuiDialogs& dialogs, Desktop& desktop);
// The same, without the main window's opening.
WinMain& createMainWindow(GuiDialogs& dialogs, Desktop& desktop);
void closeWindows();
// The "Spécial A" window, once it has been opened.
WinSpecA* toolWindow();
// An item of the application's menu bar by its name.
QAction* menuItem(const QString& name);

} // namespace kv::test
