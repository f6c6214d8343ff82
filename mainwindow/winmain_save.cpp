// Saving the text shown into the file of its view.
#include "winmain.h"

#include "core/reorder/save.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace kv {

void WinMain::BtnSave_Pressed()
{
    ActSaveFile();
}

void WinMain::ActSaveFile()
{
    // Held until the method returns, so that a run asked for while the save waits in a dialog is
    // refused with a beep.
    const IdleFlag::Work work(m_idle);
    SaveRequest request;
    request.now = m_now();
    request.currentText = [this] { return textAreaText(); };
    request.view = viewOfRow(PopMenuAff->currentIndex());
    request.differencesShown = PopMenuAff->currentIndex() == DifferencesRow;
    request.viewCaption = PopMenuAff->currentText();
    request.modelPath = TextFieldMod1->text();
    request.spackPath = TextFieldSpack->text();
    request.archive = ChBoxArchiv->isChecked();
    request.archivePath = TextFieldArchiv->text();
    // Unlike the values copied above, the two stamps are passed by address and refer to the
    // window's own texts.
    request.modelStamp = &texts.ModelStamp;
    request.spackStamp = &texts.SourceStamp;
    // Without the qualifier, the name would find this member function instead of the free one.
    kv::ActSaveFile(request, m_dialogs);
}

} // namespace kv
