// Reading and writing the preferences file from the main window.
#include "mainwindow/winmain.h"

#include "app/app.h"
#include "core/prefsformat.h"
#include "core/scenerytext.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/fncts.h"
#include "utilities/windowcheck.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

void report(UserIO& io, const QString& line)
{
    BeepNbT(io, 3);
    io.internalError(InternalErrorHead + PlatformEol + line);
}

} // namespace

// With no folder or no file, lines stays empty and the method goes on: controls without a stored
// value keep what they show, and the window is still placed. A file that cannot be opened is
// reported and ends the method before any control is touched.
void WinMain::PrefsCharger()
{
    QStringList lines;
    if (Fncts::DossAppData) {
        const FolderItem file = Fncts::DossAppData->child(prefs::FileName, false);
        if (file.exists()) {
            QFile stream(file.fsPath());
            if (!stream.open(QIODevice::ReadOnly)) {
                report(m_dialogs, u"PrefsCharger, problem while reading file!"_s);
                return;
            }
            QString text = decodeUtf8Text(stream.readAll());
            // Folding CR LF into LF first keeps a stray CR off the end of each value: "a\r\nb"
            // gives "a" and "b".
            text.replace(u"\r\n"_s, u"\n"_s);
            lines = text.split(u'\n');
        }
    }

    CtrlFenetrOuv({this}, m_dialogs);

    const prefs::Read read = prefs::read(lines);
    for (int i = 0; i < read.sourceModelOutOfRange; ++i)
        BeepNbT(m_dialogs, 3);
    // A stored 1 selects RdButtSrc1 and any other accepted value RdButtSrc0, matching the numbers
    // PrefsSauver writes. An absent value leaves the buttons alone.
    if (read.sourceModel)
        (*read.sourceModel == 1 ? RdButtSrc1 : RdButtSrc0)->setChecked(true);
    if (read.sourceFilePath)
        TextFieldMod1->setText(*read.sourceFilePath);
    if (read.sourceUrl)
        TextFieldMod2->setText(*read.sourceUrl);
    if (read.archiveOldFile)
        ChBoxArchiv->setChecked(*read.archiveOldFile);
    if (read.archiveFolderPath)
        TextFieldArchiv->setText(*read.archiveFolderPath);
    if (read.sceneryPackPath)
        TextFieldSpack->setText(*read.sceneryPackPath);
    // These values live in the application object, which may be absent; they are then dropped.
    if (App* app = App::instance()) {
        if (read.wspecAheight)
            app->WspecAheight = *read.wspecAheight;
        if (read.pathSpecA)
            app->PathSpecA = *read.pathSpecA;
        if (read.tabSpecAorg)
            app->TabSpecAorg = *read.tabSpecAorg;
        if (read.tabSpecAdest1)
            app->TabSpecAdest1 = *read.tabSpecAdest1;
        if (read.tabSpecAdest2)
            app->TabSpecAdest2 = *read.tabSpecAdest2;
    }

    setGeometry(prefs::placement(read.left, read.top, read.width, read.height, size(),
                                 m_desktop.mainScreenSize()));
}

void WinMain::PrefsSauver()
{
    // This check also protects the dereference of the folder further down.
    if (!PasNil_Existe_Alias(Fncts::DossAppData, true))
        return;
    prefs::Settings settings;
    settings.window = geometry();
    // Stays -1 when neither button is checked.
    settings.sourceModel = -1;
    if (RdButtSrc0->isChecked())
        settings.sourceModel = 0;
    if (RdButtSrc1->isChecked())
        settings.sourceModel = 1;
    settings.sourceFilePath = TextFieldMod1->text();
    settings.sourceUrl = TextFieldMod2->text();
    settings.archiveOldFile = ChBoxArchiv->isChecked();
    settings.archiveFolderPath = TextFieldArchiv->text();
    settings.sceneryPackPath = TextFieldSpack->text();
    if (const App* app = App::instance()) {
        settings.wspecAheight = app->WspecAheight;
        settings.pathSpecA = app->PathSpecA;
        settings.tabSpecAorg = app->TabSpecAorg;
        settings.tabSpecAdest1 = app->TabSpecAdest1;
        settings.tabSpecAdest2 = app->TabSpecAdest2;
    }

    // Replaced whole or not at all: a failed write keeps the previous preferences.
    QSaveFile out(Fncts::DossAppData->child(prefs::FileName, false).fsPath());
    const QByteArray bytes = prefs::write(settings, PlatformEol).toUtf8();
    // The order matters: each step runs only if the one before succeeded, and commit is what puts
    // the new file in place of the old. Unbuffered writing lets a short write show in the returned
    // count, which is compared with the full size. Without a commit, QSaveFile discards its
    // temporary file.
    const bool written = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                         && out.write(bytes) == bytes.size() && out.commit();
    if (!written)
        report(m_dialogs, u"PrefsSauver, problem while writing file!"_s);
}

} // namespace kv
