#pragma once

#include <QString>

class QWidget;

namespace kv {

// Members of a control family share one name and are told apart by an index. A member may carry
// an object name of its own; the family name then travels in a property.
inline constexpr char ControlIndexProperty[] = "controlIndex";
inline constexpr char ControlFamilyProperty[] = "controlFamily";

void setControlIndex(QWidget* control, int index);
void setControlFamily(QWidget* control, const QString& family, int index);
// The member of family `name` with `index` among the children of `window`, or null.
QWidget* controlMember(const QWidget* window, const QString& name, int index);
int controlCount(const QWidget* window, const QString& name);

} // namespace kv
