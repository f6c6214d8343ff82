/*
 * Edits a copy of the widget's palette and sets it back, leaving the Disabled colour group
 * untouched.
 */
#include "colours.h"

#include <QWidget>

namespace kv {

void setEnabledColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    widget->setPalette(palette);
}

} // namespace kv
