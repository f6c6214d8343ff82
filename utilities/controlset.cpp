/*
 * Tags controls with a family name and index as dynamic properties, then finds them by searching
 * the window's descendants at all depths; nothing is cached, so controls added or removed later
 * are accounted for.
 */
#include "controlset.h"

#include <QVariant>
#include <QWidget>

namespace kv {

void setControlIndex(QWidget* control, int index)
{
    control->setProperty(ControlIndexProperty, index);
}

void setControlFamily(QWidget* control, const QString& family, int index)
{
    control->setProperty(ControlFamilyProperty, family);
    setControlIndex(control, index);
}

namespace {

QList<QWidget*> members(const QWidget* window, const QString& name)
{
    QList<QWidget*> result;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        const QString family = child->property(ControlFamilyProperty).toString();
        // A control without a family property answers to its object name; one that has a family
        // answers to that alone.
        if ((family.isEmpty() ? child->objectName() : family) == name)
            result << child;
    }
    return result;
}

} // namespace

QWidget* controlMember(const QWidget* window, const QString& name, int index)
{
    for (QWidget* child : members(window, name)) {
        // An unset index reads as 0, so an untagged control is found as member 0.
        if (child->property(ControlIndexProperty).toInt() == index)
            return child;
    }
    return nullptr;
}

int controlCount(const QWidget* window, const QString& name)
{
    return static_cast<int>(members(window, name).size());
}

} // namespace kv
