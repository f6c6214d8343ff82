/*
 * Runs a long write on a worker while a window-modal dialog counts its bytes. start() gives the
 * work a callback that carries progress out and the request to stop back in; reject() only raises
 * the flag this callback reads, so the dialog is hidden once the work has returned. Nothing lowers
 * the flag again, so a dialog once cancelled cannot serve another run.
 */
#include "installprogress.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "core/userio/worker.h"
#include "features/installwindow/installtable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// The bar counts thousandths: a pack of several gigabytes does not fit an int's bytes.
constexpr int BarSteps = 1000;

} // namespace

InstallProgress::InstallProgress(QWidget* parent) : QDialog(parent), m_worker(new Worker(this))
{
    setObjectName(u"ProgressInstallation"_s);
    setWindowTitle(Localisation::Txt_InstallerTitre());
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(u"LabProgressInstallation"_s);
    m_label->setMinimumWidth(360);
    layout->addWidget(m_label);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"BarProgressInstallation"_s);
    m_bar->setRange(0, BarSteps);
    m_bar->setAccessibleName(Localisation::Txt_InstallerTitre());
    layout->addWidget(m_bar);
    auto* buttons = new QDialogButtonBox(this);
    m_cancel = buttons->addButton(Localisation::Btn_Annuler(), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(u"BtnAnnulerEcriture"_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &InstallProgress::reject);
    layout->addWidget(buttons);
    connect(m_worker, &Worker::progress, this, &InstallProgress::showBytes);
    showBytes(0, 0);
}

InstallProgress::~InstallProgress() = default;

void InstallProgress::start(Work work, std::function<void()> done)
{
    show();
    m_worker->start(
        [work = std::move(work), stop = m_stop](const Worker::Control& control) {
            // The callback captures by reference, so the work must not keep it after returning; a
            // raised flag is noticed at its next call.
            work([&](qint64 bytes, qint64 total) {
                control.report(bytes, total);
                return stop->load() || control.cancelled();
            });
        },
        [this, done = std::move(done)] {
            hide();
            done();
        });
}

void InstallProgress::reject()
{
    // The base reject() is not called, as it would hide the dialog while the work still runs.
    if (m_stop->exchange(true))
        return;
    m_label->setText(Localisation::Txt_InstallerAnnulation());
    m_cancel->setEnabled(false);
}

void InstallProgress::showBytes(qint64 done, qint64 total)
{
    // Reports still arriving after a cancel must not overwrite the text that announces it.
    if (stopAsked())
        return;
    // Multiplied in 64 bits before dividing: 3 GB of 4 GB gives step 750. A total of zero leaves
    // the bar empty.
    m_bar->setValue(total > 0 ? int(done * BarSteps / total) : 0);
    m_label->setText(
        FillPlaceholders(Localisation::Txt_InstallerEcriture(), {sizeText(done), sizeText(total)}));
}

} // namespace kv
