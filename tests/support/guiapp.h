#pragma once

namespace kv {
class App;
class Desktop;
class GuiDialogs;
class IdleFlag;
class WinMain;
struct ProgramState;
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

} // namespace kv::test
