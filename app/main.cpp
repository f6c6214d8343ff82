#include "app/app.h"
#include "mainwindow/winmain.h"
#include "utilities/dialogs.h"

int main(int argc, char* argv[])
{
    kv::App app(argc, argv);
    kv::QtDialogs dialogs;
    kv::WinMain window(dialogs);
    dialogs.setDefaultWindow(&window);
    window.show();
    window.Event_Opening();
    return kv::App::exec();
}
