/*
 * Puts message boxes, file pickers, sounds and clipboard text on screen or into the system through
 * Qt. MyDialogBox and the pickers each hold a DialogDiscipline on the stack, so the idle flag is
 * put back on whichever path they return. The two load pickers share chosenFiles, while the folder
 * and save pickers build their own QFileDialog. Paths picked go through itemAtPath, and a
 * cancelled picker gives an empty result: no item or an empty list.
 */
#include "dialogs.h"

#include "idleflag.h"
#include "messagebox.h"
#include "sounds.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// While a dialog is up the menus and main buttons are off and the pointer is the plain arrow;
// afterwards the flag has its old value and no pointer is forced.
class DialogDiscipline final
{
public:
    // The old flag is read in the initialiser list, before the body clears it. With one discipline
    // inside another, the inner one saves false and puts false back, and only the outer one
    // restores the original value.
    DialogDiscipline(IdleFlag& idle, QWidget* window) : m_idle(idle), m_drapMenu(idle.isIdle())
    {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        m_idle.setIdleQuietly(false);
        if (window) {
            window->show();
            window->raise();
            window->activateWindow();
        }
    }
    ~DialogDiscipline()
    {
        m_idle.setIdleQuietly(m_drapMenu);
        // Empties the whole stack of override cursors, not just the arrow pushed by the
        // constructor, so a wait cursor set before the dialog is gone afterwards too.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    Q_DISABLE_COPY_MOVE(DialogDiscipline)

private:
    IdleFlag& m_idle;
    bool m_drapMenu;
};

QMessageBox::Icon iconFor(qint16 selector)
{
    switch (selector) {
    case IconNote:
        return QMessageBox::Information;
    case IconCaution:
        return QMessageBox::Warning;
    case IconQuestion:
        return QMessageBox::Question;
    case IconStop:
        return QMessageBox::Critical;
    default:
        return QMessageBox::NoIcon;
    }
}

// Gives the top-level window holding the requested object, or null when the object is null or not
// a widget; the discipline then brings no window forward.
QWidget* windowOf(QObject* requested)
{
    auto* widget = qobject_cast<QWidget*>(requested);
    return widget ? widget->window() : nullptr;
}

} // namespace

qint16 QtDialogs::MyDialogBox(const MessageBoxRequest& request)
{
    DialogDiscipline discipline(m_idle, windowOf(request.window));
    // An empty action caption is reported in a box of its own first; the requested dialog is still
    // shown afterwards and its answer returned.
    if (request.actionCaption.isEmpty())
        internalError(InternalErrorHeadTwoLines + PlatformEol + u"My DialogBox, BtnAct = ''"_s);
    return showMessage({iconFor(request.icon), request.message.isEmpty() ? u" "_s : request.message,
                        request.explanation, request.actionCaption, request.cancelCaption,
                        request.alternateCaption});
}

void QtDialogs::beep()
{
    QApplication::beep();
}

void QtDialogs::internalError(const QString& text)
{
    // Goes straight to showMessage: through MyDialogBox, the empty action caption would call
    // internalError again without end.
    showMessage({QMessageBox::NoIcon, text, QString(), QString(), QString(), QString()});
}

void QtDialogs::playSound(Sound sound, bool wait)
{
    SoundBank::instance().PlayT(sound, wait);
}

// `mode` is a QFileDialog::FileMode passed as an int. The discipline is declared before the dialog
// and so destroyed after it: the flag comes back only once the dialog is gone.
QStringList QtDialogs::chosenFiles(const MaybeItem& initial, const QString& title,
                                   const QString& filter, QWidget* window, int mode)
{
    DialogDiscipline discipline(m_idle, windowOf(window));
    QFileDialog dialog(nullptr, title, dialogStartFolder(initial).fsPath(), filter);
    // The dialog has no parent, so application modality is what blocks input to the program's
    // other windows.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setFileMode(QFileDialog::FileMode(mode));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The caller asks about a file already there, once it knows the place is allowed at all.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

MaybeItem QtDialogs::MyDialogLoad(const MaybeItem& initial, const QString& title,
                                  const QString& filter, QWidget* window)
{
    const QStringList chosen =
        chosenFiles(initial, title, filter, window, QFileDialog::ExistingFile);
    if (chosen.isEmpty())
        return std::nullopt;
    return itemAtPath(chosen.constFirst());
}

// Fallback built on the single-file picker: the list holds one item, or none when MyDialogLoad
// gives nothing.
QList<FolderItem> GuiDialogs::MyDialogLoadMany(const MaybeItem& initial, const QString& title,
                                               const QString& filter, QWidget* window)
{
    if (const MaybeItem one = MyDialogLoad(initial, title, filter, window))
        return {*one};
    return {};
}

QList<FolderItem> QtDialogs::MyDialogLoadMany(const MaybeItem& initial, const QString& title,
                                              const QString& filter, QWidget* window)
{
    QList<FolderItem> chosen;
    for (const QString& path :
         chosenFiles(initial, title, filter, window, QFileDialog::ExistingFiles)) {
        // A path that yields no item is skipped, so three files picked with one such path give a
        // list of two.
        if (const MaybeItem item = itemAtPath(path))
            chosen << *item;
    }
    return chosen;
}

MaybeItem QtDialogs::MyDialogFolder(const MaybeItem& initial, const QString& title, QWidget* window)
{
    DialogDiscipline discipline(m_idle, windowOf(window));
    QFileDialog dialog(nullptr, title, dialogStartFolder(initial).fsPath());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The empty check protects constFirst below, which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return itemAtPath(dialog.selectedFiles().constFirst());
}

MaybeItem QtDialogs::MyDialogSave(const FolderItem& initial, const QString& title,
                                  const QString& filter, QWidget* window)
{
    DialogDiscipline discipline(m_idle, windowOf(window));
    // The full path is passed, file name included: Qt opens its folder and proposes the name.
    QFileDialog dialog(nullptr, title, initial.fsPath(), filter);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type the name of a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The caller asks about a file already there, once it knows the place is allowed at all.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return itemAtPath(dialog.selectedFiles().constFirst());
}

void PressPapTxt(const QString& text)
{
    // Replaces what the clipboard held; the application object must exist by then.
    QGuiApplication::clipboard()->setText(text);
}

} // namespace kv
