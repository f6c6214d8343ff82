// Choosing the source file and processing it with the table.
#include "winspeca.h"

#include "core/files/filetypes.h"
#include "core/files/textread.h"
#include "core/replace/outputs.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kv {

// Checks FichOrg afresh, then makes the stored path, the label and the first heading agree with
// the result. When the check fails or the item is a shortcut, the path is emptied and both texts
// show the waiting message.
bool WinSpecA::FairePath()
{
    const bool valid = PasNil_Existe_Alias(FichOrg, false) && !FichOrg->isShortcut();
    if (valid) {
        const QString path = AbsPath_f(*FichOrg, false);
        m_state.PathSpecA = path;
        // A label without a buddy shows "&" as it is.
        StTextFichSource->setText(path);
        // A heading that differs only in case is kept: with a file "Liste.txt", a restored
        // "LISTE.TXT" stays as it is.
        if (TextFieldOrg->text().compare(FichOrg->name(), Qt::CaseInsensitive) != 0)
            TextFieldOrg->setText(FichOrg->name());
        return true;
    }
    m_state.PathSpecA.clear();
    StTextFichSource->setText(Localisation::Txt_Attente());
    TextFieldOrg->setText(Localisation::Txt_Attente());
    return false;
}

void WinSpecA::PushButtTrait_Pressed()
{
    focusSink();
    // This comes before currentTable() because it can rewrite TextFieldOrg, whose text becomes the
    // table's first entry.
    if (!FairePath()) {
        m_dialogs.notify(Localisation::Txt_FichOrgNonDef(), IconNote, this);
        return;
    }
    // While the flag is down, an ordinary close and any drop are refused with a beep, so each
    // return below has to raise it again.
    m_idle.setIdle(false);
    const IdleFlag::Work work(m_idle);
    const TextRead read = readTextFile(FichOrg);
    if (read.notUtf8 || read.changing) {
        // Taken as empty, it would be written as empty outputs.
        m_dialogs.notify(read.changing ? Localisation::Txt_FichChangePendantLecture()
                                       : Localisation::Txt_FichPasUtf8(),
                         IconCaution, this);
        m_idle.setIdle(true);
        return;
    }
    const QString& source = read.text;
    const ReplacementTable table = currentTable();
    // One snapshot of the table serves for storing, replacing and writing, so the three agree.
    storeTable(table);
    const replace::Run run = replace::applyTable(source, table, PlatformEol);
    const qint16 answer = m_dialogs.MyDialogBox({Localisation::Txt_NbTrouv() + run.report,
                                                 {},
                                                 Localisation::Btn_Cont(),
                                                 Localisation::Btn_Arreter(),
                                                 {},
                                                 IconNote,
                                                 this});
    // The outputs step runs whichever button was pressed; the answer only decides the number
    // passed, 2 for DialogAction and 0 for anything else.
    writeOutputs(*FichOrg, table, run, answer == DialogAction ? 2 : 0, m_dialogs, this);
    m_idle.setIdle(true);
}

void WinSpecA::PushButtSource_Pressed()
{
    if (m_desktop.keyboardModifiers().testFlag(Qt::ShiftModifier)) {
        if (PasNil_Existe_Alias(FichOrg, false))
            RevealEltFinder(*FichOrg, m_desktop);
        else
            m_dialogs.beep();
        return;
    }
    ActButtSource(std::nullopt);
}

// Without an item the user is asked for one; a drop passes its file and skips the dialog.
void WinSpecA::ActButtSource(const MaybeItem& given)
{
    const IdleFlag::Work work(m_idle);
    MaybeItem item = given;
    if (!item) {
        MaybeItem start;
        if (FichOrg)
            start = FichOrg->isFolder() ? GetItemMoT_f(FichOrg, false) : FichOrg->parent();
        item = m_dialogs.MyDialogLoad(start, Localisation::Txt_ChoisirUnFich(),
                                      dialogFilter(TextPlain()), this);
        // Cancelling leaves FichOrg, the stored path and the labels untouched.
        if (!item)
            return;
    }
    // A refused item does not replace FichOrg, so the FairePath() below then shows the earlier
    // choice again.
    if (item->isFolder() || item->isShortcut()) {
        m_dialogs.notify(Localisation::Txt_SelectQueFichTxt(), IconNote, this);
    } else {
        FichOrg = GetItemMoT_f(item, false);
    }
    FairePath();
}

void WinSpecA::GroupBoxSource_DragEnter()
{
    const QRect box = GroupBoxSource->geometry();
    AffCanvDrag(qint16(box.left()), qint16(box.top()), qint16(box.width()), qint16(box.height()));
}

void WinSpecA::GroupBoxSource_DragExit()
{
    AffCanvDrag(0, 0, -1, -1);
}

void WinSpecA::GroupBoxSource_DropObject(const QList<MaybeItem>& items)
{
    // Hidden before the checks, so that a refused drop does not leave the frame on screen.
    AffCanvDrag(0, 0, -1, -1);
    if (!m_idle.isIdle()) {
        m_dialogs.beep();
        return;
    }
    if (const MaybeItem file = replace::acceptDrop(items)) {
        ActButtSource(file);
        return;
    }
    m_dialogs.notify(Localisation::Txt_DropQueFichTxt(), IconNote, this);
}

void WinSpecA::AffCanvDrag(qint16 left, qint16 top, qint16 width, qint16 height)
{
    // A negative size means hide. The canvas is then parked as a 20-pixel square at the button's
    // right end: a button at x 10, 100 wide, in a group box at x 30 gives 40 + 100 - 20 = 120.
    if (width < 0 || height < 0) {
        CanvDrag->hide();
        CanvDrag->update();
        const QRect button = PushButtSource->geometry().translated(GroupBoxSource->pos());
        CanvDrag->setGeometry(button.left() + button.width() - 20, 2, 20, 20);
        return;
    }
    CanvDrag->setGeometry(left, top, width, height);
    // Raised first, or sibling widgets could cover the frame.
    CanvDrag->raise();
    CanvDrag->show();
}

} // namespace kv
