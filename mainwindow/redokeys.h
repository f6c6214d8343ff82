#pragma once

#include <QObject>

class QWidget;

namespace kv {

// Ctrl+Y and Ctrl+Shift+Z redo in a text field or area, whatever key scheme the desktop gives Qt:
// a Windows user's hands expect the first, most others the second.
class RedoKeys final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RedoKeys)

public:
    explicit RedoKeys(QObject* parent) : QObject(parent) {}
    // Watches `editor` (a QLineEdit or a QPlainTextEdit).
    void watch(QWidget* editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kv
