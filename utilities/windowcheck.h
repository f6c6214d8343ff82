#pragma once

#include <QList>

class QWidget;

namespace kv {

class UserIO;

// The open windows of the program, as the platform orders them (menus and hidden windows left out).
QList<QWidget*> openWindows();

// Reports, as an internal error, every open window that is not one of `allowed`.
void CtrlFenetrOuv(const QList<const QWidget*>& allowed, UserIO& io);

} // namespace kv
