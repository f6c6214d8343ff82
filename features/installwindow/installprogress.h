#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kv {

class Worker;

// The writing of the packs on a worker thread behind a dialog that counts the bytes written. Its
// "Annuler" (or Escape, or closing it) asks the work to stop, which then takes out what it wrote:
// the dialog stays up, saying so, until the work has returned, and `done` follows as after a
// whole run.
class InstallProgress final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstallProgress)

public:
    // Told the bytes written so far and their total; answers whether to stop.
    using Progress = std::function<bool(qint64, qint64)>;
    using Work = std::function<void(const Progress&)>;

    explicit InstallProgress(QWidget* parent);
    ~InstallProgress() override;

    // Shows the dialog, runs `work` on the worker, then hides the dialog and calls `done` on this
    // object's thread.
    void start(Work work, std::function<void()> done);
    bool stopAsked() const { return m_stop->load(); }

    // "Annuler": the work is asked to stop.
    void reject() override;

private:
    void showBytes(qint64 done, qint64 total);

    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    // Its end waits for the work, which takes out what it wrote when asked to stop.
    Worker* m_worker = nullptr;
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
};

} // namespace kv
