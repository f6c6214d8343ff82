#pragma once

#include <QMessageBox>
#include <QString>

class QFontMetrics;

namespace kv {

// One message of the program: its icon, text, explanation and up to three buttons.
struct MessageContent
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QString explanation;      // empty for none
    QString actionCaption;    // empty: the platform's own OK button
    QString cancelCaption;    // empty for no cancel button
    QString alternateCaption; // empty for no alternate button
};

// Shows the message application-modally and answers 1 (action), 2 (cancel), 3 (alternate) or 0
// (closed otherwise). A text that fits the screen shows in Qt's message box; a longer one (a report
// of thousands of lines) scrolls in a dialog that keeps its buttons on the screen.
qint16 showMessage(const MessageContent& content);

// Whether a text of this many lines and characters is too tall for a screen of `screenHeight`
// pixels in the message box, given the font's line spacing.
bool needsScrolling(qsizetype lines, qsizetype characters, int lineSpacing, int screenHeight);
// How many lines a text takes once its lines are wrapped at `charactersPerLine`.
qsizetype wrappedLines(const QString& text, qsizetype charactersPerLine);

} // namespace kv
