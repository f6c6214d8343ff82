#include "windowcheck.h"

#include "app/app.h"
#include "core/userio.h"

using namespace Qt::StringLiterals;

namespace kv {

void CtrlFenetrOuv(const QList<const QWidget*>& allowed, UserIO& io)
{
    const App* app = App::instance();
    if (!app)
        return;
    QString report;
    for (qint16 i = 0; i < app->Fnct_NbFenetrs(); ++i) {
        const QWidget* window = app->Fnct_FenetrNo(i);
        if (window && !allowed.contains(window))
            report += PlatformEol + u" \u2022 '"_s + window->windowTitle() + u'\'';
    }
    if (!report.isEmpty())
        io.internalError(u"Error ! Please contact the authors, PrefsCharger, Windows launched before read AffHelpTag !"_s + report);
}

} // namespace kv
