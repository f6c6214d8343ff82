#pragma once

#include "core/reorder/highlight.h"

#include <QPlainTextEdit>
#include <QTextCharFormat>

namespace kv {

// The display area. Its lines are the file's lines: Shift+Return breaks the line like Return
// (Qt would insert an in-line separator that looks like a line break and is not one), pasted line
// separators become line breaks, and a paste with nothing to paste is ignored (Qt 6.4 crashes on
// it). Typed and pasted text takes the plain colour, not the colour of the line it goes into, until
// the next colouring.
class TextArea final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextArea)

public:
    explicit TextArea(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

    // A line longer than this is wrapped anywhere rather than at word boundaries: a giant "word"
    // would be measured again for every screen line it takes, for seconds or minutes.
    static constexpr qsizetype LongLineChars = 10'000;
    // Replaces the whole text, wrapped as its longest line needs.
    void showText(const QString& text);
    // The colours of the views, and the format of text that no colouring has marked.
    static QColor colourOf(RunColour colour);
    static QTextCharFormat plainFormat();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace kv
