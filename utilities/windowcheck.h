#pragma once

#include <QList>

class QWidget;

namespace kv {

class UserIO;

// Reports, as an internal error, every open window that is not one of `allowed`.
void CtrlFenetrOuv(const QList<const QWidget*>& allowed, UserIO& io);

} // namespace kv
