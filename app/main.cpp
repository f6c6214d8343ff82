#include "app/app.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"

int main(int argc, char* argv[])
{
    kv::App app(argc, argv);
    kv::QtDialogs dialogs(app.idleFlag());
    app.createWindows(dialogs, kv::QtDesktop::instance());
    app.openMainWindow();
    const int code = kv::App::exec();
    // The windows use the dialogs: they go first.
    app.destroyWindows();
    return code;
}
