// Choosing the model file, the user's scenery_packs.ini and the archive folder.
#include "winmain.h"

#include "core/files/filetypes.h"
#include "core/text/localisation.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace kv {

bool WinMain::shiftHeld() const
{
    return m_desktop.keyboardModifiers().testFlag(Qt::ShiftModifier);
}

// Common path of the three choosers. With reveal, the item named in the field is shown on the
// desktop, or a beep sounds if it is not there, and nothing changes. Otherwise a dialog opens at
// that item and the choice goes into the field.
void WinMain::select(Selection which, bool reveal)
{
    const IdleFlag::Work work(m_idle);
    QLineEdit* field = which == Selection::ModelFile      ? TextFieldMod1
                       : which == Selection::SceneryPacks ? TextFieldSpack
                                                          : TextFieldArchiv;
    MaybeItem item = GetFitemAbsPath(field->text(), false);
    if (reveal) {
        if (PasNil_Existe_Alias(item, true))
            RevealEltFinder(*item, m_desktop);
        else
            m_dialogs.beep();
        return;
    }
    // A field that gives no item still needs a starting place for the dialog.
    if (!item)
        item = RetDossCetApp();

    const MaybeItem chosen =
        which == Selection::ArchiveFolder
            ? m_dialogs.MyDialogFolder(
                item, u"Select the Folder to save old 'scenery_packs.ini':"_s, nullptr)
            : m_dialogs.MyDialogLoad(item, Localisation::Txt_ChoisirUnFich(),
                                     dialogFilter(TextPlain()), nullptr);
    // No choice, or one that does not exist, leaves the field and the texts as they were.
    if (!PasNil_Existe_Alias(chosen, true))
        return;
    field->setText(AbsPath_f(*chosen, false));
    // The archive folder plays no part in the texts shown, so they are kept.
    if (which == Selection::ArchiveFolder)
        return;
    // A new model gives the flags (true, false), a new scenery_packs.ini (false, true). AffArea
    // comes second so that it shows the texts as InitVars leaves them.
    InitVars(texts, which == Selection::ModelFile, which == Selection::SceneryPacks);
    AffArea();
}

void WinMain::ActSelFichModel(bool reveal)
{
    select(Selection::ModelFile, reveal);
}

void WinMain::ActSelFichSpack(bool reveal)
{
    select(Selection::SceneryPacks, reveal);
}

void WinMain::ActSelArchivDoss(bool reveal)
{
    select(Selection::ArchiveFolder, reveal);
}

void WinMain::BtnSelFichModel_Pressed()
{
    ActSelFichModel(shiftHeld());
}

void WinMain::BtnSelFichSpack_Pressed()
{
    ActSelFichSpack(shiftHeld());
}

void WinMain::BtnSelArchivDoss_Pressed()
{
    ActSelArchivDoss(shiftHeld());
}

void WinMain::BtnOuvUrlModel_Pressed()
{
    // Only a web address goes to the browser; anything else could start a program.
    if (!m_desktop.openWebUrl(TextFieldMod2->text()))
        m_dialogs.beep();
}

} // namespace kv
