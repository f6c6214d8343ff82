#pragma once

#include "core/files/folderitem.h"
#include "core/replace/replace.h"
#include "utilities/programstate.h"

#include <QMainWindow>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace kv {

class Anchoring;

// "Spécial A": applies a three-column replacement table to a text file and writes two new files
// next to it. Between its openings its table, source and height live in the program state.
class WinSpecA final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WinSpecA)

public:
    static constexpr QSize DesignSize{670, 400};
    static constexpr int MinimumHeight = 64;
    static constexpr int MaximumRowsByAdding = 1000;

    // `menus` are the application's, shared with the main window; the window opens at the top-left
    // corner of `placeOn`.
    WinSpecA(const WindowContext& context, const QList<QMenu*>& menus, const QWidget* placeOn);

    // The current source file.
    MaybeItem FichOrg;

    // Opening: placed on the main window, height and table restored, source restored.
    void Event_Opening();
    bool Event_CancelClosing(bool appQuitting);
    // Stores the height, the source path and the table in the program state.
    void FermFenetr();

    // This window's share of the enabling rule, applied while the window is open.
    void EnableMenuBoutons(bool idle);

    // Table: the window's headings and rows, stored into the program state and restored from it.
    ReplacementTable currentTable() const;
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

Q_SIGNALS:
    void opened();
    void closed();
    // "Quitter": the whole program should quit.
    void quitRequested();
    // The application quits before the main window has saved: the main window's close sequence
    // should run first.
    void quitHandedOver();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // FaireTab with the table already read: stores it and returns its number of rows.
    qint16 storeTable(const ReplacementTable& table);
    void buildControls();
    void focusSink();

    GuiDialogs& m_dialogs;
    Desktop& m_desktop;
    IdleFlag& m_idle;
    ProgramState& m_state;
    const QWidget* m_placeOn;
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
