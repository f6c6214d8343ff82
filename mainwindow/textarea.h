#pragma once

#include <QPlainTextEdit>

namespace kv {

// The display area. Its lines are the file's lines: Shift+Return breaks the line like Return
// (Qt would insert an in-line separator that looks like a line break and is not one), pasted line
// separators become line breaks, and a paste with nothing to paste is ignored (Qt 6.4 crashes on
// it).
class TextArea final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextArea)

public:
    explicit TextArea(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace kv
