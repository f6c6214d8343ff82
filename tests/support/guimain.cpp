// Test entry point for windows: the application object, offscreen unless a display is asked for.
#include "app/app.h"
#include "guiapp.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace kv::test {

App& app()
{
    // Valid only while the App made in main exists, since the cast result is dereferenced
    // unchecked.
    return *qobject_cast<App*>(QCoreApplication::instance());
}

IdleFlag& idle()
{
    return app().idleFlag();
}

ProgramState& state()
{
    return app().state();
}

WinMain& createMainWindow(GuiDialogs& dialogs, Desktop& desktop)
{
    return app().createWindows(dialogs, desktop);
}

WinMain& openMainWindow(GuiDialogs& dialogs, Desktop& desktop)
{
    // The windows have to be created before the application can open the main one.
    WinMain& window = createMainWindow(dialogs, desktop);
    app().openMainWindow();
    return window;
}

void closeWindows()
{
    app().destroyWindows();
}

WinSpecA* toolWindow()
{
    return app().toolWindow();
}

QAction* menuItem(const QString& name)
{
    return app().menuItem(name);
}

} // namespace kv::test

int main(int argc, char** argv)
{
    // The platform plugin is chosen while the application object is constructed, so this comes
    // first; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    kv::App app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Windows have to go while the application object still lives.
    app.destroyWindows();
    return result;
}
