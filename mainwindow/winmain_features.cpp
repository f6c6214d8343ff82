// The window as the host of its features: "Proposer un modèle", "Vérifier les bibliothèques",
// "Carte des packs" and "Installer des packs" live in features/, and see the window through
// FeatureHost.
#include "winmain.h"

#include "core/text/scenerytext.h"
#include "features/checkwindow/checkwindow.h"
#include "features/installwindow/installfeature.h"
#include "features/mapwindow/mapfeature.h"
#include "features/proposewindow/proposewindow.h"
#include "utilities/fncts.h"

#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

namespace kv {

void WinMain::ActProposerModele()
{
    m_propose->ActProposerModele();
}

void WinMain::ActVerifierBibliotheques()
{
    m_check->ActVerifierBibliotheques();
}

void WinMain::ActCarteDesPacks()
{
    m_map->ActCarteDesPacks();
}

void WinMain::showOnMap(const QString& pack)
{
    m_map->showPack(pack);
}

void WinMain::ActInstallerPacks()
{
    m_install->ActInstallerPacks();
}

bool WinMain::takesDrop(QDropEvent* event) const
{
    return m_idle.isIdle() && !m_idle.atWork() && !droppedPaths(event->mimeData()).isEmpty();
}

void WinMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (takesDrop(event))
        event->acceptProposedAction();
}

void WinMain::dragMoveEvent(QDragMoveEvent* event)
{
    if (takesDrop(event))
        event->acceptProposedAction();
}

void WinMain::dropEvent(QDropEvent* event)
{
    if (!takesDrop(event))
        return;
    event->acceptProposedAction();
    // After the drop has ended: the file manager that sent it waits for it.
    QTimer::singleShot(0, this, [this, paths = droppedPaths(event->mimeData())] {
        m_install->installPaths(paths);
    });
}

bool WinMain::dropOnTextArea(QEvent* event)
{
    // Files dropped on the display area are packs to install, not text to insert there.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (droppedPaths(drop->mimeData()).isEmpty())
            return false;
        if (event->type() == QEvent::Drop)
            dropEvent(drop);
        else if (takesDrop(drop))
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    default:
        return false;
    }
}

void WinMain::showInstalled(const QString& fileText, const FileStamp& stamp, const QString& newText)
{
    // What the view shown holds is kept first, as a change of view keeps it.
    if (const std::optional<View> shown = viewOfRow(PopMenuAff->currentIndex()))
        textOf(texts, *shown) = textAreaText();
    texts.TextSrcSpack = fileText;
    texts.SourceStamp = stamp;
    texts.TextDestSpack = newText;
    // Its colours were the model's lines a run did not find: none belong to this text.
    texts.CoulDestSpack.clear();
    {
        const QSignalBlocker quiet(PopMenuAff);
        PopMenuAff->setCurrentIndex(int(DifferencesRow));
    }
    MemPopMaff = DifferencesRow;
    AffArea();
}

QString WinMain::iniField() const
{
    return TextFieldSpack->text();
}

QString WinMain::modelFileField() const
{
    return TextFieldMod1->text();
}

bool WinMain::modelFromFile() const
{
    return RdButtSrc0->isChecked();
}

QString WinMain::dataFolder() const
{
    return Fncts::DossAppData ? Fncts::DossAppData->fsPath() : QString();
}

View WinMain::heldView() const
{
    const bool ran = !texts.TextDestSpack.isEmpty() && !isErrorText(texts.TextDestSpack);
    return ran ? View::After : View::Before;
}

std::optional<QString> WinMain::heldSceneryText() const
{
    const View view = heldView();
    const QString& held = view == View::After ? texts.TextDestSpack : texts.TextSrcSpack;
    if (held.isEmpty() || isErrorText(held))
        return std::nullopt;
    return viewOfRow(PopMenuAff->currentIndex()) == view ? textAreaText() : held;
}

QString WinMain::showHeldView(const QString& fileText)
{
    const View view = heldView();
    if (view == View::Before && texts.TextSrcSpack.isEmpty())
        texts.TextSrcSpack = fileText;
    if (PopMenuAff->currentIndex() != int(view))
        PopMenuAff->setCurrentIndex(int(view));
    return textAreaText();
}

QString WinMain::shownViewName() const
{
    return PopMenuAff->currentText();
}

void WinMain::setModelFile(const QString& path)
{
    TextFieldMod1->setText(path);
    RdButtSrc0->setChecked(true);
}

void WinMain::runShowingDifferences()
{
    if (PopMenuAff->currentIndex() != DifferencesRow)
        PopMenuAff->setCurrentIndex(int(DifferencesRow));
    BtnRun_Pressed();
}

} // namespace kv
