#include "textarea.h"

#include "core/text/scenerytext.h"

#include <QKeyEvent>
#include <QMimeData>

namespace kv {

void TextArea::keyPressEvent(QKeyEvent* event)
{
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (lineBreak && event->modifiers().testFlag(Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), quint16(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    // Printable text typed without a shortcut's modifier (Ctrl+Alt is AltGr on Windows) goes in as
    // Qt would put it, but plain.
    const QString text = event->text();
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const bool typing =
        modifiers == Qt::NoModifier || modifiers == (Qt::ControlModifier | Qt::AltModifier);
    if (typing && !isReadOnly() && !text.isEmpty() && text.at(0).isPrint()) {
        QTextCursor cursor = textCursor();
        cursor.insertText(text, plainFormat());
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QColor TextArea::colourOf(RunColour colour)
{
    switch (colour) {
    case RunColour::Orange:
        return QColor(255, 127, 0);
    case RunColour::Red:
        return QColor(255, 0, 0);
    case RunColour::Green:
        return QColor(0, 200, 0);
    case RunColour::Black:
        break;
    }
    return QColor(0, 0, 0);
}

QTextCharFormat TextArea::plainFormat()
{
    QTextCharFormat plain;
    plain.setForeground(colourOf(RunColour::Black));
    return plain;
}

namespace {

bool hasLongLine(QStringView text)
{
    qsizetype start = 0;
    while (start + TextArea::LongLineChars < text.size()) {
        const qsizetype end = text.indexOf(u'\n', start);
        if (end < 0 || end - start > TextArea::LongLineChars)
            return true;
        start = end + 1;
    }
    return false;
}

QTextOption::WrapMode wrapFor(bool longLines)
{
    return longLines ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

} // namespace

void TextArea::showText(const QString& text)
{
    // Set before the text, so that it is laid out once, the right way.
    setWordWrapMode(wrapFor(hasLongLine(text)));
    setPlainText(text);
}

bool TextArea::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText() && !source->text().isEmpty();
}

void TextArea::insertFromMimeData(const QMimeData* source)
{
    if (!canInsertFromMimeData(source))
        return;
    const QString text = withLineFeeds(source->text());
    // The inserted text may join a line of the area's, whose length is not looked at: a pasted
    // line that is long on its own is what freezes a window.
    if (hasLongLine(text))
        setWordWrapMode(wrapFor(true));
    QTextCursor cursor = textCursor();
    cursor.insertText(text, plainFormat());
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace kv
