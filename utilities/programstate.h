#pragma once

#include "core/text/replacementtable.h"

#include <QString>

namespace kv {

class Desktop;
class GuiDialogs;
class IdleFlag;

// What the application keeps for all its windows. The application owns it and hands it down.
struct ProgramState
{
    // "Spécial A" between its openings.
    ReplacementTable TabSpecA;
    QString PathSpecA;
    qint16 WspecAheight = 0;
    // The close sequence has saved everything and the program is quitting.
    bool DrapOkQuit = false;
    // True while the application closes its windows because it quits.
    bool appQuitting = false;
};

// The services every window is built with.
struct WindowContext
{
    GuiDialogs& dialogs;
    Desktop& desktop;
    IdleFlag& idle;
    ProgramState& state;
};

} // namespace kv
