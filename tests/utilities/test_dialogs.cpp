/*
 * Drives real modal dialogs from inside their own event loop. MyDialogBox returns only once its
 * box is closed, so each dialog test first starts a 20 ms timer that finds the active modal
 * widget, notes what it shows and presses a button or key; the checks on the notes mostly follow
 * the call. The timer has to be running before the call, or nothing would close the box. The last
 * tests cover the sound bank and the clipboard, which need no such help.
 */
#include "core/text/localisation.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"
#include "utilities/messagebox.h"
#include "utilities/sounds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Acts on the first modal message box that comes up, then lets it go.
class ModalHandler
{
public:
    explicit ModalHandler(std::function<void(QMessageBox*)> act) : m_act(std::move(act))
    {
        m_poll.setInterval(20);
        // The timer is also the connection's context, so the callback goes away with this object
        // and can't run on a dead `this`.
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] {
            // Ticks before the box is up find no modal widget and simply wait for the next one.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // Stopped before acting, so one handler deals with one box; a second box needs
                // another handler.
                m_poll.stop();
                m_act(box);
            }
        });
        m_poll.start();
    }

private:
    std::function<void(QMessageBox*)> m_act;
    QTimer m_poll;
};

// Matches the caption exactly and gives null when no button bears it. The test clicks the result
// unchecked, so the caption must be one that was passed to the dialog.
QAbstractButton* buttonCaptioned(QMessageBox* box, const QString& caption)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

TEST(MyDialogBox, answersWithTheCodeOfThePressedButton)
{
    struct Case
    {
        QString press; // caption, or "" to close the box without a button
        qint16 expected;
    };
    // The codes follow the order in which the captions are passed: action 1, cancel 2, third
    // button 3. Closing the box without a button gives 0.
    const Case cases[] = {
        {u"Continuer"_s, 1}, {u"Annuler"_s, 2}, {u"Ne pas remplacer"_s, 3}, {u""_s, 0}};
    IdleFlag idle;
    QtDialogs dialogs(idle);
    for (const Case& c : cases) {
        QStringList captions;
        ModalHandler handler([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                captions << button->text();
            if (c.press.isEmpty())
                box->done(0);
            else
                buttonCaptioned(box, c.press)->click();
        });
        const qint16 result = dialogs.MyDialogBox({u"Message"_s, u"Explication"_s, u"Continuer"_s,
                                                   u"Annuler"_s, u"Ne pas remplacer"_s, IconNote});
        EXPECT_EQ(result, c.expected) << c.press.toStdString();
        // The order of a message box's buttons depends on the platform's style, so the captions
        // are sorted before they are compared.
        captions.sort();
        EXPECT_EQ(captions, (QStringList{u"Annuler"_s, u"Continuer"_s, u"Ne pas remplacer"_s}));
    }
}

TEST(MyDialogBox, showsItsTextsIconAndOneButtonWhenOnlyTheActionIsGiven)
{
    struct Case
    {
        qint16 selector;
        QMessageBox::Icon icon;
    };
    // Selectors 0 to 3 each have an icon; 7 stands for a value outside that range, which gives
    // none.
    const Case cases[] = {{0, QMessageBox::Information},
                          {1, QMessageBox::Warning},
                          {2, QMessageBox::Question},
                          {3, QMessageBox::Critical},
                          {7, QMessageBox::NoIcon}};
    IdleFlag idle;
    QtDialogs dialogs(idle);
    for (const Case& c : cases) {
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        QString text;
        QString informative;
        // Starts non-empty, so that the check for an empty title fails if the handler never ran.
        QString title = u"not set"_s;
        qsizetype buttons = 0;
        ModalHandler handler([&](QMessageBox* box) {
            shownIcon = box->icon();
            text = box->text();
            informative = box->informativeText();
            title = box->windowTitle();
            buttons = box->buttons().size();
            box->buttons().constFirst()->click();
        });
        EXPECT_EQ(dialogs.MyDialogBox({QString(), QString(), u"Ok"_s, {}, {}, c.selector}),
                  DialogAction);
        EXPECT_EQ(shownIcon, c.icon) << c.selector;
        // An empty message reaches the box as a single space.
        EXPECT_EQ(text, u" "_s);
        EXPECT_TRUE(informative.isEmpty());
        EXPECT_TRUE(title.isEmpty());
        EXPECT_EQ(buttons, 1);
    }
}

TEST(MyDialogBox, holdsTheMenusOffAndTheArrowWhileUpAndRestoresThem)
{
    IdleFlag idle;
    QtDialogs dialogs(idle);
    for (const bool before : {true, false}) {
        idle.setIdleQuietly(before);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Both notes start at the opposite of what is expected, so a handler that never ran can't
        // pass for a correct dialog.
        bool drapMenuWhileUp = true;
        Qt::CursorShape cursorWhileUp = Qt::WaitCursor;
        ModalHandler handler([&](QMessageBox* box) {
            drapMenuWhileUp = idle.isIdle();
            cursorWhileUp = QGuiApplication::overrideCursor()->shape();
            box->buttons().constFirst()->click();
        });
        dialogs.MyDialogBox({u"m"_s, {}, u"Ok"_s, {}, {}, IconNote});
        EXPECT_FALSE(drapMenuWhileUp);
        EXPECT_EQ(cursorWhileUp, Qt::ArrowCursor);
        // The idle flag returns to whatever it was, true or false, whereas the cursor is not put
        // back: no override is left, not even the wait cursor set above.
        EXPECT_EQ(idle.isIdle(), before);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST(MyDialogBox, anEmptyActionCaptionIsReportedAndTheDialogStillShown)
{
    IdleFlag idle;
    QtDialogs dialogs(idle);
    QStringList texts;
    QTimer poll;
    poll.setInterval(20);
    // Unlike ModalHandler, this timer keeps running after the first box, because two come up in
    // turn: the error report, then the question itself. Each is noted and dismissed by its first
    // button.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->buttons().constFirst()->click();
        }
    });
    poll.start();
    EXPECT_EQ(dialogs.MyDialogBox({u"Question"_s, {}, QString(), {}, {}, IconNote}), DialogAction);
    poll.stop();
    EXPECT_EQ(texts,
              (QStringList{u"Error !\nPlease contact the authors.\nMy DialogBox, BtnAct = ''"_s,
                           u"Question"_s}));
}

// Counts the times a window is brought to the front.
class RaiseCounter final : public QObject
{
public:
    int raised = 0;

protected:
    // Only counts: the base class returns false, so the event still reaches the window.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++raised;
        return QObject::eventFilter(watched, event);
    }
};

TEST(MyDialogBox, aDialogRaisesTheWindowItBelongsToAndNoOther)
{
    IdleFlag idle;
    QtDialogs dialogs(idle);
    // Two windows without a parent, so that raising one doesn't involve the other.
    QWidget main;
    QWidget tool;
    main.show();
    tool.show();
    RaiseCounter mainRaised;
    RaiseCounter toolRaised;
    main.installEventFilter(&mainRaised);
    tool.installEventFilter(&toolRaised);
    const auto answer = [] {
        return std::make_unique<ModalHandler>(
            [](QMessageBox* box) { box->buttons().constFirst()->click(); });
    };
    {
        // A fresh handler for each dialog, since one acts only once; the scope ends it before the
        // next dialog.
        const auto handler = answer();
        dialogs.MyDialogBox({u"m"_s, {}, u"Ok"_s, {}, {}, IconNote, &tool});
    }
    EXPECT_GE(toolRaised.raised, 1);
    EXPECT_EQ(mainRaised.raised, 0);
    {
        const auto handler = answer();
        dialogs.MyDialogBox({u"m"_s, {}, u"Ok"_s, {}, {}, IconNote, nullptr});
    }
    // Still the one raise from the first dialog: a request that names no window brings neither to
    // the front.
    EXPECT_EQ(toolRaised.raised, 1);
    EXPECT_EQ(mainRaised.raised, 0);
}

TEST(MyDialogBox, aReportOfThousandsOfLinesScrollsWithItsButtonsOnTheScreen)
{
    IdleFlag idle;
    QtDialogs dialogs(idle);
    QString report =
        u"Ces Sceneries sont dans \u201Cscenery_packs.ini\u201D mais pas dans le dossier :"_s;
    for (int i = 0; i < 5000; ++i)
        report += u"\n - Pack "_s + QString::number(i);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    // The first round presses the action button and expects DialogAction; the second presses
    // Escape and expects DialogCancel.
    for (const bool escape : {false, true}) {
        QElapsedTimer clock;
        clock.start();
        // Below zero means the dialog hasn't been seen yet. The timer goes on ticking, and this
        // value keeps later ticks from measuring or answering again.
        qint64 shownAfter = -1;
        QRect frame;
        QList<QRect> buttons;
        QString shown;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            // Cast to QDialog, not QMessageBox: a long text comes in a dialog with a text field of
            // its own.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || shownAfter >= 0)
                return;
            shownAfter = clock.elapsed();
            frame = dialog->frameGeometry();
            // A button's position is relative to its parent, so it is turned into global
            // coordinates to be compared with the screen.
            for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            if (auto* text = dialog->findChild<QPlainTextEdit*>())
                shown = text->toPlainText();
            if (escape) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == u"Continuer")
                    button->click();
            }
        });
        poll.start();
        EXPECT_EQ(dialogs.MyDialogBox({report, {}, u"Continuer"_s, u"Annuler"_s, {}, IconNote}),
                  escape ? DialogCancel : DialogAction);
        poll.stop();
        EXPECT_GE(shownAfter, 0);
        EXPECT_LT(shownAfter, 1000);
        EXPECT_EQ(shown, report); // the whole text, to scroll through
        EXPECT_TRUE(screen.contains(frame)) << frame.height() << " on " << screen.height();
        // Checked first, as the loop below would pass without testing anything if no button had
        // been found.
        ASSERT_EQ(buttons.size(), 2);
        for (const QRect& button : buttons)
            EXPECT_TRUE(screen.contains(button));
    }
}

TEST(MyDialogBox, aLongExplanationOfWrappingLinesScrollsWithTheTextAndNothingOverlaps)
{
    // Forty lines that each wrap in a message box: short to count, tall once laid out.
    QString explanation = u"Avertissements :"_s;
    // Each line is 153 characters, " - " and 150 letters without a space, so it takes at least
    // three rows of 60. Forty of them make 120 rows or more, above the 100 checked below, from
    // only 41 lines of text.
    for (int i = 0; i < 40; ++i)
        explanation += u"\n - "_s + QString(150, QChar(u'a' + i % 26));
    const QString message = u"Un modèle est proposé pour 40 packs."_s;
    EXPECT_GT(wrappedLines(explanation, 60), 100);
    // An empty line takes up a row too: "a", the blank and "b" make three.
    EXPECT_EQ(wrappedLines(u"a\n\nb"_s, 60), 3);

    IdleFlag idle;
    QtDialogs dialogs(idle);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QString shown;
    QRect frame;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        frame = dialog->frameGeometry();
        // In any other kind of dialog `shown` stays empty, and the comparison after the call
        // fails.
        if (dialog->objectName() == u"ScrollingMessage") {
            shown = dialog->findChild<QPlainTextEdit*>(u"MessageText"_s)->toPlainText();
            // No label below the text: the explanation is inside what scrolls.
            EXPECT_EQ(dialog->findChildren<QLabel*>().size(), 1); // the icon
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start();
    dialogs.MyDialogBox({message, explanation, u"Ok"_s, {}, {}, IconNote});
    // The message and its explanation become one text, separated by a blank line.
    EXPECT_EQ(shown, message + u"\n\n"_s + explanation);
    EXPECT_TRUE(screen.contains(frame)) << frame.height() << " on " << screen.height();
}

TEST(Sounds, eachSoundLoadsOnceAndPlayingNeverHangsWithoutAnAudioDevice)
{
    for (const Sound sound :
         {Sound::Whit, Sound::Glass_t, Sound::Agrafeuse_t, Sound::Bip, Sound::Diapo_c}) {
        SoundItem* item = SoundBank::instance().item(sound);
        ASSERT_NE(item, nullptr) << SoundBank::fileName(sound).toStdString();
        // Asking again gives the same pointer, so the clip is not loaded a second time.
        EXPECT_EQ(SoundBank::instance().item(sound), item);
    }
    EXPECT_EQ(Whit(), SoundBank::instance().item(Sound::Whit));

    QElapsedTimer clock;
    clock.start();
    // The limit below covers all three calls together: the first may last as long as the clip,
    // while the other two are asked not to wait.
    SoundBank::instance().PlayT(Sound::Diapo_c, true); // waits for the clip, bounded by its length
    SoundBank::instance().PlayT(Sound::Diapo_c, false);
    SoundBank::instance().PlayT(Sound::Diapo_c, false); // overlaps as a copy
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(PressPapTxt, replacesTheClipboardText)
{
    // The accent and the tab check that the text comes back from the clipboard unchanged.
    PressPapTxt(u"première\tligne"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"première\tligne"_s);
}

} // namespace
