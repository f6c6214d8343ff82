/*
 * Shows the help text in a modal dialog and keeps the program busy meanwhile. The constructor
 * builds the controls and ends with Event_Opening, which saves the idle flag and arms the refusal
 * to close. Close requests, from closeEvent or reject, are put to Event_CancelClosing; only after
 * FermeFentr has lifted the refusal do they pass and restore the flag.
 */
#include "winaide.h"

#include "core/text/localisation.h"
#include "core/userio/userio.h"
#include "utilities/anchoring.h"
#include "utilities/hiddenlabels.h"
#include "utilities/idleflag.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kv {

WinAide::WinAide(UserIO& io, IdleFlag& idle, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_io(io),
      m_idle(idle)
{
    setObjectName(u"WinAide"_s);
    setWindowTitle(Localisation::WinAide_Title());
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(300, 300);
    setMaximumSize(32000, 32000);
    resize(400, 480);
    setSizeGripEnabled(true);

    // The rectangles below are drawn for this design size: the text and the button both end at x =
    // 380 (20 + 360 and 306 + 74), 20 short of the edge.
    auto* anchoring = new Anchoring(this, QSize(400, 480));

    // The program's first help, then what it learnt since.
    auto* texte = new QPlainTextEdit(
        Localisation::Infos_Texte() + u"\n \n"_s + Localisation::Infos_Suite(), this);
    texte->setObjectName(u"TexteInfo"_s);
    texte->setReadOnly(true);
    texte->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    texte->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    texte->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont textFont = texte->font();
    textFont.setPointSize(11);
    texte->setFont(textFont);
    // Background and text colours are set together, so a dark desktop theme cannot leave light
    // text on white.
    QPalette textPalette = texte->palette();
    textPalette.setColor(QPalette::Base, Qt::white);
    textPalette.setColor(QPalette::Text, Qt::black);
    texte->setPalette(textPalette);
    texte->setAccessibleName(Localisation::WinAide_Title());
    anchoring->place(texte, QRect(20, 48, 360, 380), LockLeft | LockTop | LockRight | LockBottom);

    auto* bouton = new QPushButton(Localisation::Btn_Fermer(), this);
    bouton->setObjectName(u"BoutonOk"_s);
    bouton->setDefault(true);
    bouton->setAutoDefault(true);
    anchoring->place(bouton, QRect(306, 440, 74, 20), LockRight | LockBottom);
    connect(bouton, &QPushButton::clicked, this, &WinAide::BoutonOk_Pressed);

    auto* nom = new QLabel(u"Kestrolvandium"_s, this);
    nom->setObjectName(u"StaticTextNomProg"_s);
    QFont nameFont = nom->font();
    nameFont.setPointSize(16);
    nameFont.setBold(true);
    nom->setFont(nameFont);
    nom->setAlignment(Qt::AlignCenter);
    QPalette namePalette = nom->palette();
    namePalette.setColor(QPalette::WindowText, Qt::black);
    nom->setPalette(namePalette);
    // Centred where the design puts it, but as wide as the text area so the bold name is never cut.
    anchoring->place(nom, QRect(20, 0, 360, 36), LockLeft | LockTop | LockRight);

    QLabel* hidden = createLabBlockUI(this, *anchoring);
    setTabOrder(texte, bouton);
    setTabOrder(bouton, hidden);
    openLabBlockUI(this, m_io);

    // The program counts as busy from construction, not from showing, so a window once made must
    // be closed by its button to give the flag back.
    Event_Opening();
}

void WinAide::Event_Opening()
{
    m_drapMovableModal = true;
    // Saved before the next line overwrites it.
    m_drapMenuTemp = m_idle.isIdle();
    m_idle.setIdleQuietly(false);
}

void WinAide::showModal()
{
    // Without a parent the position chosen by the caller stands, as in App::showHelp.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    exec();
}

void WinAide::BoutonOk_Pressed()
{
    FermeFentr();
}

void WinAide::FermeFentr()
{
    // Must come before close(), which asks Event_CancelClosing through closeEvent and would be
    // refused with a beep.
    m_drapMovableModal = false;
    close();
}

bool WinAide::Event_CancelClosing()
{
    if (m_drapMovableModal) {
        m_io.beep();
        return true;
    }
    // The saved value, not plain true: help opened while the program was busy leaves it busy.
    m_idle.setIdleQuietly(m_drapMenuTemp);
    return false;
}

void WinAide::closeEvent(QCloseEvent* event)
{
    if (Event_CancelClosing()) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends the exec() loop in showModal(). The base closeEvent is not called, as it would go
    // through reject().
    done(QDialog::Accepted);
}

void WinAide::reject()
{
    // Escape and the window menu come here: only the window's own button closes it.
    if (Event_CancelClosing())
        return;
    QDialog::reject();
}

} // namespace kv
