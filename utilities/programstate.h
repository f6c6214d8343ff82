#pragma once

#include <QStringList>

namespace kv {

class Desktop;
class GuiDialogs;
class IdleFlag;

// What the application keeps for all its windows. The application owns it and hands it down.
struct ProgramState
{
    // "Spécial A" between its openings: element 0 of each column is its heading (the source file
    // name, the output names), the others are the table's rows.
    QStringList TabSpecAorg;
    QStringList TabSpecAdest1;
    QStringList TabSpecAdest2;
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
