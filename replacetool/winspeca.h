#pragma once

#include "core/folderitem.h"

#include <QMainWindow>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kv {

class Anchoring;
class Desktop;
class GuiDialogs;
class WinMain;

// "Spécial A": applies a three-column replacement table to a text file and writes two new files
// next to it.
class WinSpecA final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WinSpecA)

public:
    static constexpr QSize DesignSize{670, 400};
    static constexpr int MinimumHeight = 64;
    static constexpr int MaximumRowsByAdding = 1000;

    WinSpecA(WinMain& main, GuiDialogs& dialogs, Desktop& desktop);

    // The current source file.
    MaybeItem FichOrg;

    // Opening: placed on the main window, height and table restored, source restored.
    void Event_Opening();
    bool Event_CancelClosing(bool appQuitting);
    // Stores the height, the source path and the table in the application object.
    void FermFenetr();

    // Table (the application's three arrays from the window, and back).
    qint16 FaireTab();
    void restoreTable();
    void PushButtAdd_Pressed();
    void PushButtSupp_Pressed();
    void PushButtCopiList_Pressed();

    // Processing.
    bool FairePath();
    void PushButtTrait_Pressed();

    // Source.
    void PushButtSource_Pressed();
    void ActButtSource(const MaybeItem& item);
    void GroupBoxSource_DragEnter();
    void GroupBoxSource_DragExit();
    void GroupBoxSource_DropObject(const QList<MaybeItem>& items);
    void AffCanvDrag(qint16 left, qint16 top, qint16 width, qint16 height);

    void PushButtQuit_Pressed();

    QTreeWidget* list() const { return ListboxRR; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void focusSink();

    WinMain& m_main;
    GuiDialogs& m_dialogs;
    Desktop& m_desktop;
    QWidget* m_content = nullptr;
    Anchoring* m_anchoring = nullptr;

    QGroupBox* GroupBoxSource = nullptr;
    QPushButton* PushButtSource = nullptr;
    QLabel* StTextFichSource = nullptr;
    QLineEdit* TextFieldOrg = nullptr;
    QLineEdit* TextFieldDest1 = nullptr;
    QLineEdit* TextFieldDest2 = nullptr;
    QTreeWidget* ListboxRR = nullptr;
    QWidget* CanvDrag = nullptr;
    QPushButton* PushButtAdd = nullptr;
    QPushButton* PushButtSupp = nullptr;
    QPushButton* PushButtQuit = nullptr;
    QPushButton* PushButtTrait = nullptr;
    QWidget* CanvFocus = nullptr;
    QPushButton* PushButtCopiList = nullptr;
};

} // namespace kv
