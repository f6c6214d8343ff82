#pragma once

#include <QPalette>

class QWidget;

namespace kv {

// Sets a colour of the widget for its enabled states only: disabled, it keeps the style's look.
void setEnabledColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);

} // namespace kv
