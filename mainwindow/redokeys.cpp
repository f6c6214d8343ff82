/*
 * Turns two key chords into a redo on the widgets given to `watch`: the filter claims the chord at
 * ShortcutOverride, then acts on the KeyPress that follows.
 */
#include "redokeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kv {
namespace {

bool isRedo(const QKeyEvent& event)
{
    // The keypad flag is ignored, the others must match exactly: Ctrl+Alt+Y is no redo.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Y && modifiers == Qt::ControlModifier)
           || (event.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

} // namespace

void RedoKeys::watch(QWidget* editor)
{
    editor->installEventFilter(this);
}

bool RedoKeys::eventFilter(QObject* watched, QEvent* event)
{
    const bool override = event->type() == QEvent::ShortcutOverride;
    if (!override && event->type() != QEvent::KeyPress)
        return false;
    if (!isRedo(*static_cast<QKeyEvent*>(event)))
        return false;
    // Claimed before any shortcut of the window can take it.
    event->accept();
    // Redoing here as well would undo two steps' worth for one stroke.
    if (override)
        return true;
    if (auto* line = qobject_cast<QLineEdit*>(watched))
        line->redo();
    else if (auto* area = qobject_cast<QPlainTextEdit*>(watched))
        area->redo();
    return true;
}

} // namespace kv
