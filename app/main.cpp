#include "app/app.h"
#include "mainwindow/winmain.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"

int main(int argc, char* argv[])
{
    kv::App app(argc, argv);
    kv::QtDialogs dialogs(app.idleFlag());
    kv::WinMain& window = app.createWindows(dialogs, kv::QtDesktop::instance());
    dialogs.setDefaultWindow(&window);
    app.openMainWindow();
    const int code = kv::App::exec();
    // The windows use the dialogs: they go first.
    app.destroyWindows();
    return code;
}
