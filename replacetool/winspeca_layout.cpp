// Building the "Spécial A" window.
#include "winspeca.h"

#include "core/text/localisation.h"
#include "utilities/anchoring.h"
#include "utilities/colours.h"
#include "utilities/dialogs.h"
#include "utilities/hiddenlabels.h"
#include "utilities/idleflag.h"
#include "widgets.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// Short names for the edges given to Anchoring::place. The window's width is fixed, so the choice
// between top and bottom is the one that matters when the user resizes it.
constexpr unsigned L = LockLeft;
constexpr unsigned T = LockTop;
constexpr unsigned R = LockRight;
constexpr unsigned B = LockBottom;

// The label must already exist and carry its text: it becomes the field's caption for keyboard
// access, and its text is copied as the accessible name at this moment.
QLineEdit* nameField(QWidget* parent, const QString& name, QColor text, QLabel* label)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAlignment(Qt::AlignCenter);
    // Disabled during a processing run, the field takes the style's greyed look.
    setEnabledColour(field, QPalette::Base, Qt::white);
    setEnabledColour(field, QPalette::Text, text);
    label->setBuddy(field);
    field->setAccessibleName(label->text());
    return field;
}

// The text colour is set explicitly, so it stays black whatever the palette of the desktop.
QLabel* blackLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* push = new QPushButton(caption, parent);
    push->setObjectName(name);
    push->setAutoDefault(false);
    return push;
}

} // namespace

// The context's members are kept by reference and must outlive the window. The order of
// construction matters: the content takes its design size, Anchoring is created for that size, and
// only then are the controls placed, in coordinates of a 670 by 400 area.
WinSpecA::WinSpecA(const WindowContext& context, const QList<QMenu*>& menus, const QWidget* placeOn)
    : m_dialogs(context.dialogs), m_desktop(context.desktop), m_idle(context.idle),
      m_state(context.state), m_placeOn(placeOn)
{
    setObjectName(u"WinSpecA"_s);
    setWindowTitle(Localisation::WinSpecA_Title());
    // The menu bar does not take ownership of these menus, which is what lets them be shared with
    // the main window.
    for (QMenu* menu : menus)
        menuBar()->addMenu(menu);
    m_content = new QWidget(this);
    m_content->setObjectName(u"WinSpecAContent"_s);
    setCentralWidget(m_content);
    m_content->resize(DesignSize);
    m_anchoring = new Anchoring(m_content, DesignSize);
    buildControls();
    // The design height covers the content alone, so the menu bar is added to it: a hint of 22
    // gives an opening height of 422 and a minimum of 86.
    const int menuHeight = menuBar()->sizeHint().height();
    setFixedWidth(DesignSize.width());
    setMinimumHeight(MinimumHeight + menuHeight);
    setMaximumHeight(32000);
    resize(DesignSize.width(), DesignSize.height() + menuHeight);
}

// Needs m_content and m_anchoring to be set. Creation order counts twice: labels come before the
// fields that refer to them, and a later sibling is stacked above an earlier one, which puts
// CanvDrag over the source box.
void WinSpecA::buildControls()
{
    QWidget* c = m_content;
    Anchoring& a = *m_anchoring;

    QLabel* hidden = createLabBlockUI(c, a);

    auto* box = new DropGroupBox(Localisation::GrBoxSource(), c);
    GroupBoxSource = box;
    box->setObjectName(u"GroupBoxSource"_s);
    box->setToolTip(Localisation::GrBox_HT());
    box->setAcceptDrops(true);
    box->onDragEnter = [this] { GroupBoxSource_DragEnter(); };
    box->onDragExit = [this] { GroupBoxSource_DragExit(); };
    // The work check is made at the moment of the drop, since files can be dropped while another
    // operation waits in a dialog. It is written out here because the guarded helper below takes
    // only handlers without arguments.
    box->onDrop = [this](const QList<MaybeItem>& items) {
        if (m_idle.atWork())
            m_dialogs.beep();
        else
            GroupBoxSource_DropObject(items);
    };
    a.place(box, {20, 20, 630, 103}, L | T | R);

    // Inside the box, placed relative to it.
    PushButtSource = button(box, u"PushButtSource"_s, Localisation::Btn_ChoisirFich());
    PushButtSource->setToolTip(Localisation::GrBox_HT());
    // Window coordinates less the box's own origin at (20, 20): the button sits at (464, 68) in
    // the box and ends at 616, inside its width of 630.
    PushButtSource->setGeometry(484 - 20, 88 - 20, 152, 20);
    StTextFichSource = new QLabel(box);
    StTextFichSource->setObjectName(u"StTextFichSource"_s);
    StTextFichSource->setWordWrap(true);
    StTextFichSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
    StTextFichSource->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont pathFont = StTextFichSource->font();
    pathFont.setPointSize(12);
    StTextFichSource->setFont(pathFont);
    QPalette pathPalette = StTextFichSource->palette();
    pathPalette.setColor(QPalette::WindowText, Qt::black);
    StTextFichSource->setPalette(pathPalette);
    // By the same subtraction the path starts at (14, 25); its height of 40 leaves room for
    // wrapped text above the button, which starts at 68.
    StTextFichSource->setGeometry(34 - 20, 45 - 20, 607, 40);
    // Read out as the path it shows, described as the source.
    StTextFichSource->setAccessibleDescription(Localisation::GrBoxSource());

    QLabel* labelOrg = blackLabel(c, u"LabelOrg"_s, Localisation::LabOrg());
    a.place(labelOrg, {20, 135, 58, 20}, L | T);
    QLabel* labelDest1 = blackLabel(c, u"LabelDest1"_s, Localisation::LabDest1());
    a.place(labelDest1, {230, 135, 58, 20}, L | T);
    QLabel* labelDest2 = blackLabel(c, u"LabelDest2"_s, Localisation::LabDest2());
    a.place(labelDest2, {440, 135, 58, 20}, L | T);

    TextFieldOrg = nameField(c, u"TextFieldOrg"_s, QColor(94, 94, 94), labelOrg);
    // Filled by the program only, which is why this field is not given to keepOnOneLine like the
    // two destination fields.
    TextFieldOrg->setReadOnly(true);
    TextFieldOrg->setText(Localisation::Txt_Attente());
    a.place(TextFieldOrg, {80, 134, 140, 22}, L | T);
    TextFieldDest1 = nameField(c, u"TextFieldDest1"_s, Qt::black, labelDest1);
    a.place(TextFieldDest1, {290, 134, 140, 22}, L | T);
    TextFieldDest2 = nameField(c, u"TextFieldDest2"_s, Qt::black, labelDest2);
    a.place(TextFieldDest2, {500, 134, 140, 22}, L | T);
    keepOnOneLine(TextFieldDest1);
    keepOnOneLine(TextFieldDest2);

    ListboxRR = new QTreeWidget(c);
    ListboxRR->setObjectName(u"ListboxRR"_s);
    ListboxRR->setColumnCount(3);
    ListboxRR->setHeaderLabels(
        {Localisation::LabOrg(), Localisation::LabDest1(), Localisation::LabDest2()});
    // Though hidden, the header still sets the column widths. Stretch shares the list's width of
    // 630 in three, about 210 each, the same step as between the name fields at 80, 290 and 500.
    ListboxRR->setHeaderHidden(true);
    ListboxRR->header()->setSectionResizeMode(QHeaderView::Stretch);
    ListboxRR->header()->setMinimumSectionSize(10);
    ListboxRR->setRootIsDecorated(false);
    ListboxRR->setItemsExpandable(false);
    ListboxRR->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows can be reordered by dragging, but only within this list; the move action makes a
    // dragged row leave its old place instead of being copied.
    ListboxRR->setDragDropMode(QAbstractItemView::InternalMove);
    ListboxRR->setDefaultDropAction(Qt::MoveAction);
    ListboxRR->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::SelectedClicked);
    ListboxRR->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListboxRR->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The view does not take ownership of a delegate, so the list is given as its parent to have
    // it deleted with the list.
    ListboxRR->setItemDelegate(new RowColourDelegate(ListboxRR));
    ListboxRR->setAccessibleName(Localisation::WinSpecA_Title());
    a.place(ListboxRR, {20, 159, 630, 189}, L | T | R | B);

    CanvDrag = new DragHighlight(c);
    CanvDrag->setObjectName(u"CanvDrag"_s);
    // Given a plain starting geometry and not handed to Anchoring. The panel has hidden itself in
    // its constructor, so nothing shows here yet.
    CanvDrag->setGeometry(626, 2, 20, 20);

    PushButtAdd = button(c, u"PushButtAdd"_s, u"+"_s);
    PushButtAdd->setAccessibleName(u"+"_s);
    a.place(PushButtAdd, {20, 360, 26, 20}, L | B);
    PushButtSupp = button(c, u"PushButtSupp"_s, u"-"_s);
    PushButtSupp->setAccessibleName(u"-"_s);
    a.place(PushButtSupp, {49, 360, 26, 20}, L | B);
    PushButtQuit = button(c, u"PushButtQuit"_s, Localisation::Btn_Quit());
    a.place(PushButtQuit, {478, 360, 80, 20}, R | B);
    PushButtTrait = button(c, u"PushButtTrait"_s, Localisation::Btn_Trait());
    a.place(PushButtTrait, {570, 360, 80, 20}, R | B);
    CanvFocus = new FocusSink(c);
    CanvFocus->setObjectName(u"CanvFocus"_s);
    a.place(CanvFocus, {655, 0, 16, 20}, T | R);
    PushButtCopiList = button(c, u"PushButtCopiList"_s, u"\u29C9"_s);
    PushButtCopiList->setToolTip(Localisation::Btn_CopiList_HT());
    PushButtCopiList->setAccessibleName(Localisation::Btn_CopiList_HT());
    // Clicking this button leaves the focus where it is, and it is left out of the tab chain
    // below.
    PushButtCopiList->setFocusPolicy(Qt::NoFocus);
    a.place(PushButtCopiList, {87, 360, 26, 20}, L | B);

    const QList<QWidget*> tabChain = {
        hidden,    PushButtSource, StTextFichSource, TextFieldOrg, TextFieldDest1, TextFieldDest2,
        ListboxRR, PushButtAdd,    PushButtSupp,     PushButtQuit, PushButtTrait,  CanvFocus};
    // setTabOrder links two widgets at a time, so the pairs must be made from first to last: the
    // twelve widgets take eleven calls, each starting from the widget the previous one ended on.
    for (qsizetype i = 1; i < tabChain.size(); ++i)
        setTabOrder(tabChain.at(i - 1), tabChain.at(i));

    openLabBlockUI(c, m_dialogs);

    // Refused while a processing, a run or a save waits in a dialog (see IdleFlag::atWork).
    const auto guarded = [this](void (WinSpecA::*handler)()) {
        // The handler is captured by value because the returned callable lives on in the
        // connection, long after this call's parameter is gone.
        return unlessAtWork(
            m_idle, [this] { m_dialogs.beep(); }, [this, handler] { (this->*handler)(); });
    };
    connect(PushButtAdd, &QPushButton::clicked, this, guarded(&WinSpecA::PushButtAdd_Pressed));
    connect(PushButtSupp, &QPushButton::clicked, this, guarded(&WinSpecA::PushButtSupp_Pressed));
    connect(PushButtCopiList, &QPushButton::clicked, this,
            guarded(&WinSpecA::PushButtCopiList_Pressed));
    connect(PushButtTrait, &QPushButton::clicked, this, guarded(&WinSpecA::PushButtTrait_Pressed));
    connect(PushButtSource, &QPushButton::clicked, this,
            guarded(&WinSpecA::PushButtSource_Pressed));
    connect(PushButtQuit, &QPushButton::clicked, this, guarded(&WinSpecA::PushButtQuit_Pressed));
    connect(&m_idle, &IdleFlag::idleChanged, this, [this](bool idle) {
        // A closed tool window is left as it is.
        if (isVisible())
            EnableMenuBoutons(idle);
    });
}

// Disabling follows the idle state, while the guarded handlers test for work at each click; the
// two checks are separate. The name fields switch to their disabled colours here.
void WinSpecA::EnableMenuBoutons(bool idle)
{
    // The element type is spelled out because the controls have different pointer types, from
    // which no common list type could be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{
             PushButtSource, TextFieldOrg, TextFieldDest1, TextFieldDest2, ListboxRR, PushButtAdd,
             PushButtSupp, PushButtQuit, PushButtTrait})
        control->setEnabled(idle);
}

void WinSpecA::focusSink()
{
    // A cell still being edited is committed, whether or not the window has the focus now.
    for (QLineEdit* editor : ListboxRR->viewport()->findChildren<QLineEdit*>()) {
        // An editor the view has already closed can remain as a hidden child until its deferred
        // deletion; committing it again is avoided.
        if (!editor->isVisible())
            continue;
        // commitData and closeEditor are protected slots of the view, hence the calls by name; the
        // argument types must match the slots' signatures, as a mismatch shows only at run time.
        // The commit comes first, while the editor still holds its text, and goes through
        // RowColourDelegate::setModelData. NoHint closes the editor without opening a neighbouring
        // cell.
        QMetaObject::invokeMethod(ListboxRR, "commitData", Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(
            ListboxRR, "closeEditor", Q_ARG(QWidget*, editor),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    // Done last, once no editor is open, so the focus ends on a widget that edits nothing.
    CanvFocus->setFocus();
}

} // namespace kv
