/*
 * Shows one message and turns the button pressed into a Dialog... answer. showMessage estimates
 * how many lines the text takes once wrapped, from the message box font, and needsScrolling
 * compares their height with the screen; the message then goes either to a QMessageBox or to a
 * dialog with a scrolling text view. Both paths block until the user answers and record their
 * buttons in a Buttons, whose answer() gives the same codes whichever path was taken.
 */
#include "messagebox.h"

#include "core/userio/userio.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// The part of the screen a message may take, and the width of a scrolling one.
constexpr double ScreenShare = 0.7;
constexpr int ScrollingWidth = 640;
// Past this, even a few lines wrap into more than a screen.
constexpr qsizetype MaxBoxCharacters = 20'000;
// How wide the message box lays its texts out, about.
constexpr int MessageBoxTextWidth = 420;

// Remembers which button plays which part, so that the answer depends on identity and not on
// caption or role. A button that the message does not have stays null.
struct Buttons
{
    QAbstractButton* action = nullptr;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* alternate = nullptr;

    qint16 answer(const QAbstractButton* pressed) const
    {
        // The null test matters: without it, a null `pressed` would equal the first absent button,
        // and closing a box that has no cancel button would answer DialogCancel.
        if (pressed && pressed == action)
            return DialogAction;
        if (pressed && pressed == cancel)
            return DialogCancel;
        if (pressed && pressed == alternate)
            return DialogAlternate;
        return DialogClosed;
    }
};

qint16 inMessageBox(const MessageContent& content)
{
    QMessageBox box;
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(content.icon);
    box.setWindowTitle(QString());
    Buttons buttons;
    if (content.actionCaption.isEmpty()) {
        buttons.action = box.addButton(QMessageBox::Ok);
    } else {
        auto* action = box.addButton(content.actionCaption, QMessageBox::AcceptRole);
        box.setDefaultButton(action);
        buttons.action = action;
    }
    if (!content.cancelCaption.isEmpty()) {
        buttons.cancel = box.addButton(content.cancelCaption, QMessageBox::RejectRole);
        // Escape and the window's close control then count as this button, so they answer
        // DialogCancel.
        box.setEscapeButton(buttons.cancel);
    }
    if (!content.alternateCaption.isEmpty())
        buttons.alternate = box.addButton(content.alternateCaption, QMessageBox::DestructiveRole);
    box.setText(content.text);
    if (!content.explanation.isEmpty())
        box.setInformativeText(content.explanation);
    box.exec();
    return buttons.answer(box.clickedButton());
}

QPixmap standardPixmap(QMessageBox::Icon icon, const QWidget& widget)
{
    // Any other icon value, NoIcon included, falls back to the information picture; the caller
    // leaves NoIcon out beforehand.
    QStyle::StandardPixmap kind = QStyle::SP_MessageBoxInformation;
    if (icon == QMessageBox::Warning)
        kind = QStyle::SP_MessageBoxWarning;
    else if (icon == QMessageBox::Critical)
        kind = QStyle::SP_MessageBoxCritical;
    else if (icon == QMessageBox::Question)
        kind = QStyle::SP_MessageBoxQuestion;
    QStyle* style = widget.style();
    const int extent = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &widget);
    return style->standardIcon(kind, nullptr, &widget).pixmap(extent, extent);
}

// The long text in a read-only view that lays out only what is shown, above the same buttons.
qint16 inScrollingDialog(const MessageContent& content, const QRect& screen)
{
    QDialog dialog;
    dialog.setObjectName(u"ScrollingMessage"_s);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowTitle(QString());
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    layout->addLayout(row, 1);
    if (content.icon != QMessageBox::NoIcon) {
        auto* icon = new QLabel(&dialog);
        icon->setPixmap(standardPixmap(content.icon, dialog));
        row->addWidget(icon, 0, Qt::AlignTop);
    }
    // The explanation scrolls with the text: a long one (a report) would otherwise push the
    // buttons off the screen, or be drawn over.
    auto* text = new QPlainTextEdit(&dialog);
    text->setObjectName(u"MessageText"_s);
    text->setReadOnly(true);
    text->setPlainText(content.explanation.isEmpty()
                           ? content.text
                           : content.text + u"\n\n"_s + content.explanation);
    // Only the first line is given as the name, so assistive technology does not announce a whole
    // report as the view's label.
    text->setAccessibleName(content.text.section(u'\n', 0, 0));
    row->addWidget(text, 1);

    auto* box = new QDialogButtonBox(&dialog);
    layout->addWidget(box);
    Buttons buttons;
    QPushButton* action = content.actionCaption.isEmpty()
                              ? box->addButton(QDialogButtonBox::Ok)
                              : box->addButton(content.actionCaption, QDialogButtonBox::AcceptRole);
    action->setDefault(true);
    buttons.action = action;
    if (!content.cancelCaption.isEmpty())
        buttons.cancel = box->addButton(content.cancelCaption, QDialogButtonBox::RejectRole);
    if (!content.alternateCaption.isEmpty())
        buttons.alternate =
            box->addButton(content.alternateCaption, QDialogButtonBox::DestructiveRole);
    const QAbstractButton* pressed = nullptr;
    // One handler closes the dialog for every button, since a destructive-role button neither
    // accepts nor rejects by itself. `pressed` is set before accept() and is captured by
    // reference, which is sound because exec() returns before the locals go.
    QObject::connect(box, &QDialogButtonBox::clicked, &dialog, [&](QAbstractButton* button) {
        pressed = button;
        dialog.accept();
    });
    // Escape answers as the message box would: the cancel button, or the only button there is.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] {
        if (pressed)
            return;
        // With an alternate button but no cancel button, Escape has no obvious meaning: `pressed`
        // stays null and the answer is DialogClosed.
        if (buttons.cancel)
            pressed = buttons.cancel;
        else if (!buttons.alternate)
            pressed = buttons.action;
    });

    // On a 1024 x 768 area this gives 640 x 537; a screen narrower than 640 pixels sets the width
    // instead.
    const QSize size(qMin(ScrollingWidth, screen.width()), int(screen.height() * ScreenShare));
    dialog.resize(size);
    dialog.move(screen.center() - QPoint(size.width() / 2, size.height() / 2));
    dialog.exec();
    return buttons.answer(pressed);
}

} // namespace

bool needsScrolling(qsizetype lines, qsizetype characters, int lineSpacing, int screenHeight)
{
    // With a line spacing of 16 on a height of 768 the limit is 537.6 pixels: 33 lines (528) still
    // fit the message box, 34 lines (544) scroll.
    return characters > MaxBoxCharacters
           || double(lines) * lineSpacing > double(screenHeight) * ScreenShare;
}

qsizetype wrappedLines(const QString& text, qsizetype charactersPerLine)
{
    qsizetype lines = 0;
    // Division rounded up, with at least one line for an empty one: 45 characters at 20 per line
    // give (45 + 19) / 20 = 3. `charactersPerLine` must be above zero.
    for (const QStringView line : QStringView(text).split(u'\n'))
        lines += std::max<qsizetype>(1, (line.size() + charactersPerLine - 1) / charactersPerLine);
    return lines;
}

qint16 showMessage(const MessageContent& content)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a plain 1024 x 768 area stands in, so the size test and the
    // dialog's placing still have numbers to work with.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QString all = content.text + u'\n' + content.explanation;
    // An average character width of 7 pixels gives 420 / 7 = 60 characters per line. The inner max
    // prevents a division by zero, the outer one keeps a very wide font from going below 20.
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    // The message box wraps its texts at about this many characters.
    const qsizetype perLine =
        std::max(20, MessageBoxTextWidth / std::max(1, metrics.averageCharWidth()));
    if (needsScrolling(wrappedLines(all, perLine), all.size(), metrics.lineSpacing(),
                       area.height()))
        return inScrollingDialog(content, area);
    return inMessageBox(content);
}

} // namespace kv
