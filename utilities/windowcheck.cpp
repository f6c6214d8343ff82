/*
 * Lists the application's visible top-level windows and raises one internal error naming all those
 * the caller did not allow; when none is left over, nothing is reported.
 */
#include "windowcheck.h"

#include "core/userio/userio.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kv {

QList<QWidget*> openWindows()
{
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && widget->isVisible() && !qobject_cast<QMenu*>(widget))
            windows << widget;
    }
    return windows;
}

void CtrlFenetrOuv(const QList<const QWidget*>& allowed, UserIO& io)
{
    QString report;
    for (const QWidget* window : openWindows()) {
        // Windows are matched by pointer, so the title serves only for the report's text.
        if (!allowed.contains(window))
            report += PlatformEol + u" \u2022 '"_s + window->windowTitle() + u'\'';
    }
    if (!report.isEmpty())
        io.internalError(
            u"Error ! Please contact the authors, PrefsCharger, Windows launched before read AffHelpTag !"_s
            + report);
}

} // namespace kv
