// Building the main window: its controls with their design places, locks, texts and tab order.
#include "winmain.h"

#include "core/net/modelfetch.h"
#include "core/text/localisation.h"
#include "features/checkwindow/checkwindow.h"
#include "features/installwindow/installfeature.h"
#include "features/mapwindow/mapfeature.h"
#include "features/proposewindow/proposewindow.h"
#include "features/reportwindow/scanprogress.h"
#include "mainwindow/redokeys.h"
#include "mainwindow/textarea.h"
#include "utilities/anchoring.h"
#include "utilities/colours.h"
#include "utilities/controlset.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/hiddenlabels.h"
#include "utilities/idleflag.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// Builds the window's contents in design coordinates and connects them to their handlers. The
// constructor makes the content widget and its Anchoring first, because buildControls creates the
// controls inside the one and registers their rectangles and locks with the other. connectHandlers
// comes last, so the initial texts, checks and selections set while building run no handler.
// Afterwards the shared IdleFlag steers the window: its idleChanged signal runs EnableMenuBoutons,
// which greys the controls during a run, and its atWork state makes the guarded buttons beep
// instead of acting.
constexpr unsigned L = LockLeft;
constexpr unsigned T = LockTop;
constexpr unsigned R = LockRight;
constexpr unsigned B = LockBottom;

// White with black text while enabled; disabled, the style's greyed look shows the program busy.
void whiteField(QWidget* field)
{
    setEnabledColour(field, QPalette::Base, Qt::white);
    setEnabledColour(field, QPalette::Text, Qt::black);
}

// The caption of the row belongs to another widget (a radio button, a check box or a label), so it
// is repeated here as the accessible name; without it a screen reader would meet an unnamed field.
QLineEdit* pathField(QWidget* content, const QString& name, const QString& rowCaption)
{
    auto* field = new QLineEdit(content);
    field->setObjectName(name);
    field->setAccessibleName(rowCaption);
    whiteField(field);
    return field;
}

QPushButton* button(QWidget* content, const QString& name, const QString& caption,
                    const QString& tooltip = QString())
{
    auto* push = new QPushButton(caption, content);
    push->setObjectName(name);
    push->setToolTip(tooltip);
    // Neither default nor auto-default, so that Enter is not turned into a press of a button that
    // does not have the focus.
    push->setAutoDefault(false);
    push->setDefault(false);
    return push;
}

// Made stopped: nothing happens until someone calls start(). The handler then runs once, about 10
// ms later, from the event loop, so the code that started the timer has returned by then. Starting
// it again before it fires restarts the wait and does not add a second shot.
QTimer* timer(QObject* owner, const QString& name)
{
    auto* t = new QTimer(owner);
    t->setObjectName(name);
    t->setSingleShot(true);
    t->setInterval(10);
    return t;
}

} // namespace

// The dialogs, desktop, idle flag and program state are kept from the context and shared with the
// rest of the program. A null menu bar is allowed: the window then keeps its own.
WinMain::WinMain(const WindowContext& context, QMenuBar* menus)
    : m_dialogs(context.dialogs), m_desktop(context.desktop), m_idle(context.idle),
      m_state(context.state)
{
    setObjectName(u"WinMain"_s);
    setWindowTitle(u"Kestrolvandium"_s);
    if (menus)
        setMenuBar(menus);
    m_content = new QWidget(this);
    m_content->setObjectName(u"WinMainContent"_s);
    setCentralWidget(m_content);
    m_content->setMinimumSize(MinimumSize);
    // The content takes its design size before Anchoring and the controls are made, so that the
    // rectangles given to place() are relative to a widget of exactly that size.
    m_content->resize(DesignSize);
    m_anchoring = new Anchoring(m_content, DesignSize);
    buildControls();
    // The menu bar takes its height from the window, not from the content: with a design height of
    // 500 and a bar of 22, the window has to be 522 high for the content to keep its 500.
    resize(DesignSize + QSize(0, menuBar() ? menuBar()->sizeHint().height() : 0));
    setMaximumSize(32000, 32000);
}

WinMain::~WinMain()
{
    // Also needed here, since a window can be destroyed without having passed through the final
    // close, the other place that ends the model source.
    endModelSource();
}

// Rectangles are {x, y, width, height} in the design. The columns share their edges: path fields
// run from 158 to 618 (158 + 460), the buttons beside them from 630 to 740 (630 + 110), the same
// right edge as the text area (20 + 720). Fields are 22 high and start one pixel above the 20-high
// buttons of their row, so both have the same centre line.
void WinMain::buildControls()
{
    QWidget* c = m_content;
    Anchoring& a = *m_anchoring;

    BtnSelFichModel = button(c, u"BtnSelFichModel"_s, Localisation::Btn_SelectFichier(),
                             Localisation::Btn_Select_HT());
    a.place(BtnSelFichModel, {630, 14, 110, 20}, T | R);

    RdButtSrc0 = new QRadioButton(Localisation::RdButtSourceA(), c);
    // Both radio buttons carry this same object name and differ only by their control index, so a
    // search by name alone cannot tell them apart.
    RdButtSrc0->setObjectName(u"RdButtSrc"_s);
    setControlIndex(RdButtSrc0, 0);
    RdButtSrc0->setChecked(true);
    a.place(RdButtSrc0, {20, 14, 126, 20}, L | T);

    RdButtSrc1 = new QRadioButton(Localisation::RdButtSourceB(), c);
    RdButtSrc1->setObjectName(u"RdButtSrc"_s);
    setControlIndex(RdButtSrc1, 1);
    a.place(RdButtSrc1, {20, 46, 126, 20}, L | T);
    // The group makes the two sources exclusive. Its ids 0 and 1 repeat the control indexes and
    // are also the values of sourceModel in the preferences.
    auto* sources = new QButtonGroup(this);
    sources->addButton(RdButtSrc0, 0);
    sources->addButton(RdButtSrc1, 1);

    TextFieldMod1 = pathField(c, u"TextFieldMod1"_s, Localisation::RdButtSourceA());
    a.place(TextFieldMod1, {158, 13, 460, 22}, L | T | R);
    TextFieldMod2 = pathField(c, u"TextFieldMod2"_s, Localisation::RdButtSourceB());
    // Stays in the field when the preferences file sets no address, because PrefsCharger takes the
    // window's present values as defaults.
    TextFieldMod2->setText(DefaultModelUrl);
    a.place(TextFieldMod2, {158, 45, 460, 22}, L | T | R);

    BtnOuvUrlModel = button(c, u"BtnOuvUrlModel"_s, Localisation::Btn_OpenUrl());
    a.place(BtnOuvUrlModel, {630, 46, 110, 20}, T | R);
    BtnSelFichSpack = button(c, u"BtnSelFichSpack"_s, Localisation::Btn_SelectFichier(),
                             Localisation::Btn_Select_HT());
    a.place(BtnSelFichSpack, {630, 110, 110, 20}, T | R);

    TextFieldSpack = pathField(c, u"TextFieldSpack"_s, Localisation::StTextScenPack());
    a.place(TextFieldSpack, {158, 109, 460, 22}, L | T | R);
    LbSpack = new QLabel(Localisation::StTextScenPack(), c);
    LbSpack->setObjectName(u"LbSpack"_s);
    LbSpack->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets a shortcut letter in the label's text move the focus to the field, as a label takes no
    // focus itself.
    LbSpack->setBuddy(TextFieldSpack);
    a.place(LbSpack, {20, 110, 126, 20}, L | T);

    TextAreaAff = new TextArea(c);
    TextAreaAff->setObjectName(u"TextAreaAff"_s);
    TextAreaAff->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines wrap at the widget's width, so there is nothing to scroll sideways. The vertical bar
    // is shown permanently, which keeps that width, and with it the wrapping, from changing when
    // the text outgrows the view.
    TextAreaAff->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextAreaAff->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab would otherwise be kept by the text area, and the keyboard could not get past it to the
    // controls that follow in the tab chain.
    TextAreaAff->setTabChangesFocus(true);
    whiteField(TextAreaAff);
    // The only control placed in this method with all four locks; the rows above it are locked to
    // the top and the row below it to the bottom.
    a.place(TextAreaAff, {20, 174, 720, 296}, L | T | R | B);

    // A provisional caption: EnableMenuBoutons replaces it with the generate or the stop text.
    BtnRun = button(c, u"BtnRun"_s, u"# Gen / Stop #"_s);
    a.place(BtnRun, {20, 142, 126, 20}, L | T);
    TimerDebRun = timer(this, u"TimerDebRun"_s);

    BtnSelArchivDoss = button(c, u"BtnSelArchivDoss"_s, Localisation::Btn_SelectDossier(),
                              Localisation::Btn_Select_HT());
    a.place(BtnSelArchivDoss, {630, 78, 110, 20}, T | R);
    TextFieldArchiv = pathField(c, u"TextFieldArchiv"_s, Localisation::ChBoxArchive());
    a.place(TextFieldArchiv, {158, 77, 460, 22}, L | T | R);
    BtnSave = button(c, u"BtnSave"_s, Localisation::Btn_SauvFichier(),
                     Localisation::Btn_SauvFichier_HT());
    a.place(BtnSave, {630, 142, 110, 20}, T | R);
    ChBoxArchiv = new QCheckBox(Localisation::ChBoxArchive(), c);
    ChBoxArchiv->setObjectName(u"ChBoxArchiv"_s);
    a.place(ChBoxArchiv, {20, 78, 126, 20}, L | T);

    // Provisional too: Event_Opening writes the application's version here. The label also acts as
    // a link, through the event filter set in connectHandlers.
    StaticTextVersion = new QLabel(u"v.0.0.0"_s, c);
    StaticTextVersion->setObjectName(u"StaticTextVersion"_s);
    QFont versionFont = StaticTextVersion->font();
    versionFont.setBold(true);
    versionFont.setPointSize(10);
    StaticTextVersion->setFont(versionFont);
    StaticTextVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticTextVersion->setToolTip(Localisation::Btn_Historic());
    a.place(StaticTextVersion, {690, 480, 50, 16}, R | B);

    BtnAide = button(c, u"BtnAide"_s, u"?"_s);
    // The caption is a bare question mark, so assistive technology is given the help window's
    // title instead. The two symbol buttons of the search row are treated likewise.
    BtnAide->setAccessibleName(Localisation::WinAide_Title());
    a.place(BtnAide, {20, 475, 22, 20}, L | B);
    BtnEnabDis =
        button(c, u"BtnEnabDis"_s, Localisation::Btn_EnabDis(), Localisation::Btn_EnabDis_HT());
    a.place(BtnEnabDis, {478, 142, 140, 20}, T | R);
    BtnAffDoss =
        button(c, u"BtnAffDoss"_s, Localisation::Btn_AffDoss(), Localisation::Btn_AffDoss_HT());
    a.place(BtnAffDoss, {346, 142, 120, 20}, T | R);

    TextFieldCherch = pathField(c, u"TextFieldCherch"_s, Localisation::Btn_Chercher_HT());
    a.place(TextFieldCherch, {52, 475, 175, 22}, L | B);
    PushButtCherch = button(c, u"PushButtCherch"_s, u"\u261E"_s, Localisation::Btn_Chercher_HT());
    PushButtCherch->setAccessibleName(Localisation::Btn_Chercher_HT());
    QFont handFont = PushButtCherch->font();
    handFont.setPointSize(18);
    PushButtCherch->setFont(handFont);
    a.place(PushButtCherch, {257, 475, 38, 20}, L | B);

    // Created here among the others, but opened only at the end of this method, once the rest of
    // the controls exist.
    LabBlockUI = createLabBlockUI(c, a);

    PushButtInitCherch = button(c, u"PushButtInitCherch"_s, u"\u2297"_s);
    PushButtInitCherch->setAccessibleName(Localisation::Menu_EditClear());
    a.place(PushButtInitCherch, {229, 475, 26, 20}, L | B);

    URLCnctLirePage = new ModelFetcher(this);
    URLCnctLirePage->setObjectName(u"URLCnctLirePage"_s);
    m_scans = new ScanProgress(this, m_idle);
    // The features see the window through its FeatureHost side. PopMenuAff and SegButtSpecA are
    // not made yet at this point, so the constructors called here must not reach for them.
    FeatureHost& host = *this;
    m_propose = std::make_unique<ProposeWindow>(host);
    m_check = std::make_unique<CheckWindow>(host);
    m_map = std::make_unique<MapFeature>(host);
    m_install = std::make_unique<InstallFeature>(host);
    // Sources made through this function share the window's one fetcher. It captures the window,
    // so it must not be called once the window is gone.
    m_makeSource = [this](ModelKind kind, const QString& location) {
        return makeModelSource(kind, location, *URLCnctLirePage);
    };

    PopMenuAff = new QComboBox(c);
    PopMenuAff->setObjectName(u"PopMenuAff"_s);
    // One row for each line of the localised text. Code refers to rows by number (index 2 just
    // below, DifferencesRow elsewhere), so a translation must keep the number and the order of the
    // lines.
    PopMenuAff->addItems(Localisation::PopupAff().split(u'\n'));
    PopMenuAff->setCurrentIndex(2);
    a.place(PopMenuAff, {158, 142, 126, 20}, L | T);

    SegButtSpecA = button(c, u"SegButtSpecA"_s, Localisation::WinSpecA_Title());
    SegButtSpecA->setCheckable(true);
    // Kept out of the focus order, which is why it is missing from the tab chain below.
    SegButtSpecA->setFocusPolicy(Qt::NoFocus);
    // One pixel higher than first designed (477), which put its bottom edge outside the window.
    a.place(SegButtSpecA, {556, 476, 100, 24}, L | B);

    TimerQuit = timer(this, u"TimerQuit"_s);

    // The text area is announced by the name of the view it shows, so this has to wait until the
    // popup has its rows and its selection.
    TextAreaAff->setAccessibleName(PopMenuAff->currentText());

    // Tab order by the design's tab indexes.
    const QList<QWidget*> tabChain = {
        TextFieldMod1,   TextFieldMod2,     TextFieldArchiv, TextFieldSpack,     TextAreaAff,
        BtnSelFichModel, RdButtSrc0,        RdButtSrc1,      BtnOuvUrlModel,     BtnSelFichSpack,
        LbSpack,         PopMenuAff,        BtnRun,          BtnSelArchivDoss,   BtnSave,
        ChBoxArchiv,     StaticTextVersion, BtnAide,         BtnEnabDis,         BtnAffDoss,
        TextFieldCherch, PushButtCherch,    LabBlockUI,      PushButtInitCherch,
    };
    auto* redo = new RedoKeys(this);
    redo->watch(TextAreaAff);
    for (QLineEdit* field :
         {TextFieldMod1, TextFieldMod2, TextFieldArchiv, TextFieldSpack, TextFieldCherch})
        redo->watch(field);

    // Only controls that take the focus by Tab: a label in the chain would break it in two.
    QWidget* previous = nullptr;
    // Links each accepted control to the one accepted before it. LbSpack, a plain label, is passed
    // over without becoming `previous`, so BtnSelFichSpack is joined directly to PopMenuAff.
    for (QWidget* next : tabChain) {
        if (!(next->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }

    openLabBlockUI(c, m_dialogs);
    connectHandlers();
}

// Called once, at the end of buildControls: a second call would connect the handlers twice and run
// each action twice per click.
void WinMain::connectHandlers()
{
    // Refused while a run, a save or a choice of file waits in a dialog (see IdleFlag::atWork);
    // the Run button, the popup, the toggle and the timers see to it themselves.
    const auto guarded = [this](void (WinMain::*handler)()) {
        // The test is made at each click and not when the connection is made. The handler is held
        // as a member pointer, so one wrapper serves all the guarded buttons.
        return unlessAtWork(
            m_idle, [this] { m_dialogs.beep(); }, [this, handler] { (this->*handler)(); });
    };
    connect(PopMenuAff, &QComboBox::currentIndexChanged, this,
            &WinMain::PopMenuAff_SelectionChanged);
    connect(BtnAide, &QPushButton::clicked, this, guarded(&WinMain::BtnAide_Pressed));
    connect(BtnRun, &QPushButton::clicked, this, &WinMain::BtnRun_Pressed);
    connect(TimerDebRun, &QTimer::timeout, this, &WinMain::TimerDebRun_Action);
    connect(BtnSave, &QPushButton::clicked, this, guarded(&WinMain::BtnSave_Pressed));
    connect(BtnSelFichModel, &QPushButton::clicked, this,
            guarded(&WinMain::BtnSelFichModel_Pressed));
    connect(BtnSelFichSpack, &QPushButton::clicked, this,
            guarded(&WinMain::BtnSelFichSpack_Pressed));
    connect(BtnSelArchivDoss, &QPushButton::clicked, this,
            guarded(&WinMain::BtnSelArchivDoss_Pressed));
    connect(BtnOuvUrlModel, &QPushButton::clicked, this, guarded(&WinMain::BtnOuvUrlModel_Pressed));
    connect(BtnAffDoss, &QPushButton::clicked, this, guarded(&WinMain::BtnAffDoss_Pressed));
    // Whatever switches it (a click, the keyboard, assistive technology), the window follows.
    connect(SegButtSpecA, &QPushButton::toggled, this, &WinMain::SegButtSpecA_Pressed);
    connect(TimerQuit, &QTimer::timeout, this, &WinMain::TimerQuit_Action);
    connect(BtnEnabDis, &QPushButton::clicked, this, guarded(&WinMain::BtnEnabDis_Pressed));
    connect(PushButtCherch, &QPushButton::clicked, this, guarded(&WinMain::PushButtCherch_Pressed));
    connect(PushButtInitCherch, &QPushButton::clicked, this,
            guarded(&WinMain::PushButtInitCherch_Pressed));
    // A label has no clicked signal, so eventFilter puts hovering and clicking together from the
    // raw mouse events.
    StaticTextVersion->installEventFilter(this);
    // Archives and folders dropped anywhere on the window are packs to install.
    setAcceptDrops(true);
    // In a scrolling widget the mouse and drop events reach the viewport, so a filter on
    // TextAreaAff itself would miss them.
    TextAreaAff->viewport()->installEventFilter(this);
    // The empty text area's hint follows the model fields.
    for (QLineEdit* field : {TextFieldMod1, TextFieldMod2})
        connect(field, &QLineEdit::textChanged, this,
                [this] { TextAreaAff->setPlaceholderText(placeholderOfView()); });
    // textChanged reports only later edits, so the first hint has to be set by hand.
    TextAreaAff->setPlaceholderText(placeholderOfView());
    connect(&m_idle, &IdleFlag::idleChanged, this, &WinMain::EnableMenuBoutons);
}

// Runs on each idleChanged signal. A new control that must rest during a run has to be added to
// one of the two lists; one that is left out, like BtnRun, stays usable.
void WinMain::EnableMenuBoutons(bool idle)
{
    // The list's type is spelled out because the pointers are of different classes, from which a
    // plain braced list could not deduce a common one.
    for (QWidget* control : std::initializer_list<QWidget*>{
             RdButtSrc0, TextFieldMod1, BtnSelFichModel, RdButtSrc1, TextFieldMod2, BtnOuvUrlModel,
             ChBoxArchiv, TextFieldArchiv, BtnSelArchivDoss, LbSpack, TextFieldSpack,
             BtnSelFichSpack})
        control->setEnabled(idle);
    // The Run button stays clickable: while busy it stops the run.
    BtnRun->setText(idle ? Localisation::Btn_Generer() : Localisation::Btn_Arreter());
    for (QWidget* control : std::initializer_list<QWidget*>{
             PopMenuAff, BtnAffDoss, BtnEnabDis, BtnSave, TextAreaAff, BtnAide, TextFieldCherch,
             PushButtInitCherch, PushButtCherch, StaticTextVersion, SegButtSpecA})
        control->setEnabled(idle);
}

} // namespace kv
