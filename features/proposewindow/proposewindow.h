#pragma once

#include "core/files/folderitem.h"
#include "features/reportwindow/reportwindow.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

namespace scan {
struct ReportRow;
}

class FeatureHost;

// "Proposer un modèle": reads the packs of the scenery_packs.ini field's folder on a worker
// thread, shows the proposal's report, then saves the model where the user says and runs with it.
class ProposeWindow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProposeWindow)

public:
    explicit ProposeWindow(FeatureHost& host);
    ~ProposeWindow() override;

    void ActProposerModele();

    // The report's place, kept in the preferences.
    QRect reportPlace() const { return m_report.place(); }
    void setReportPlace(const QRect& place) { m_report.setPlace(place); }

private:
    // What the worker read: the packs, and the model of the window.
    struct ProposalScan;
    void ProposerModele_Done(ProposalScan scanned);
    // The save dialog for the proposed model, asked again at a place the model may not go, then
    // whether to replace a file already there.
    MaybeItem askWhereToSaveModel(const QString& iniPath, const QString& modelPath);
    // Saves the proposal held in m_proposed where the user says, makes it the model and runs;
    // cancelled, the report stays, and its "Enregistrer le modèle…" asks again.
    void EnregistrerModelePropose();
    // Shows the selected row's pack on the map.
    void VoirSurCarte();
    void showProposalReport(const QString& summary, const QStringList& warnings,
                            QList<scan::ReportRow> rows);

    FeatureHost& m_host;
    KeptReport m_report;
    // The last proposal, until it is saved: its text, what it was made from, its report's parts.
    struct ProposedModel
    {
        QString text;
        QString iniPath;
        QString modelPath; // the model it kept the order of, if any
        qsizetype packs = 0;
        qsizetype warnings = 0;
    };
    std::optional<ProposedModel> m_proposed;
};

} // namespace kv
