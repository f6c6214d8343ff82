#include <QApplication>
#include <QMainWindow>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Kestrolvandium"_s);
    QApplication::setApplicationVersion(u"1.0.8"_s);

    QMainWindow window;
    window.setWindowTitle(u"Kestrolvandium"_s);
    window.resize(760, 500);
    window.setMinimumSize(720, 400);
    window.show();
    return QApplication::exec();
}
