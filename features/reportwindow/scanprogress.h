#pragma once

#include "core/userio/worker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <functional>

class QProgressDialog;
class QWidget;

namespace kv {

class IdleFlag;

// A reading of the packs on a worker thread behind a progress dialog: the dialog counts the packs,
// and its "Annuler" stops the reading, after which nothing follows. One reading at a time.
class ScanProgress final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanProgress)

public:
    // The progress's label, with two placeholders (packs done, packs in all).
    using Label = QString (*)(QStringView);

    // The dialogs are modal to `window`, which also owns this object; `idle` is left busy while a
    // reading runs.
    ScanProgress(QWidget* window, IdleFlag& idle);
    ~ScanProgress() override;

    // Shows the dialog named `name`, runs `work` on the worker, then, unless stopped, hides the
    // dialog and calls `done` on the window's thread. The idle flag is set busy first; `done`
    // sets it back.
    void start(const QString& name, const QString& title, Label label, Worker::Work work,
               std::function<void()> done);
    // A reading is under way.
    bool isBusy() const { return m_worker->isBusy(); }
    // Stops the reading: nothing follows but `stopped`, and the window is idle again.
    void stop();

Q_SIGNALS:
    // A reading was stopped; what it was to replace stays as it was.
    void stopped();

private:
    QProgressDialog* showProgress(const QString& name, const QString& title, Label label);

    QWidget* m_window;
    IdleFlag& m_idle;
    // Its end waits for the reading.
    Worker* m_worker = nullptr;
    QPointer<QProgressDialog> m_progress;
};

} // namespace kv
