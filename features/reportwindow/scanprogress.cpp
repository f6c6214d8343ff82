#include "scanprogress.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "utilities/idleflag.h"

#include <QProgressDialog>
#include <QWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// A reading's data is freed once its report is made: the memory goes back to the system, or a
// window left open would keep the peak of its largest reading (glibc keeps freed memory).
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

ScanProgress::ScanProgress(QWidget* window, IdleFlag& idle)
    : QObject(window), m_window(window), m_idle(idle), m_worker(new Worker(this))
{
}

ScanProgress::~ScanProgress() = default;

void ScanProgress::start(const QString& name, const QString& title, Label label, Worker::Work work,
                         std::function<void()> done)
{
    m_idle.setIdle(false);
    QProgressDialog* progress = showProgress(name, title, label);
    m_worker->start(std::move(work), [progress, done = std::move(done)] {
        // Hidden at once: the dialogs that follow run their own event loops.
        progress->hide();
        progress->deleteLater();
        done();
        releaseFreedMemory();
    });
}

QProgressDialog* ScanProgress::showProgress(const QString& name, const QString& title, Label label)
{
    auto* progress = new QProgressDialog(m_window);
    progress->setObjectName(name);
    progress->setWindowTitle(title);
    progress->setLabelText(FillPlaceholders(label({}), {u"0"_s, u"…"_s}));
    progress->setCancelButtonText(Localisation::Btn_Annuler());
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    progress->setRange(0, 0);
    connect(m_worker, &Worker::progress, progress, [progress, label](qint64 done, qint64 total) {
        progress->setMaximum(int(total));
        progress->setValue(int(done));
        progress->setLabelText(
            FillPlaceholders(label({}), {QString::number(done), QString::number(total)}));
    });
    m_progress = progress;
    connect(progress, &QProgressDialog::canceled, this, [this] { stop(); });
    progress->show();
    return progress;
}

void ScanProgress::stop()
{
    const bool busy = m_worker->isBusy();
    m_worker->cancel();
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
    }
    m_idle.setIdle(true);
    if (busy)
        Q_EMIT stopped();
}

} // namespace kv
