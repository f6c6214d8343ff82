// The window as the host of its features: "Proposer un modèle", "Vérifier les bibliothèques" and
// "Carte des packs" live in features/, and see the window through FeatureHost.
#include "winmain.h"

#include "core/text/scenerytext.h"
#include "features/checkwindow/checkwindow.h"
#include "features/mapwindow/mapfeature.h"
#include "features/proposewindow/proposewindow.h"
#include "utilities/fncts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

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
