#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;

namespace kv {

class FeatureHost;
class InstallWindow;
struct InstallPlan;
struct InstallRun;
struct PlanInput;

// "Installer des packs": the archives or folders given are read and planned on a worker thread
// against the text shown (else the scenery_packs.ini field's file), the plan window lets the user
// rename or skip packs, then the packs are put in place behind a count of the bytes written, and
// the text shown gets their entries: "Spack Avant" the file, "Spack Après" the new text, for
// "Sauv fichier" to write.
class InstallFeature final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstallFeature)

public:
    explicit InstallFeature(FeatureHost& host);
    ~InstallFeature() override;

    // The menu's entry point: archives chosen in a file dialog, several at once.
    void ActInstallerPacks();
    // The archives or folders given (chosen, or dropped on the window), read and planned.
    void installPaths(const QStringList& paths);
    // What an interrupted install left is removed, from the data folder and from the "Custom
    // Scenery" folder of the ini field; the latter is named to the user.
    void removeLeftovers();

    // The plan window while one is open.
    InstallWindow* window() const;

private:
    struct Session;
    struct Reading;
    void Lecture_Done(Reading read);
    void openWindow();
    void showPlan();
    void replan(const PlanInput& input);
    void Replan_Done(const PlanInput& input, InstallPlan plan);
    void renamePack(qsizetype row, const QString& name);
    void skipPack(qsizetype row, bool skip);
    void enableNeeded(bool enable);
    void install();
    void Installation_Done(const InstallRun& run);
    void closeSession();
    bool busy() const;

    FeatureHost& m_host;
    // What was read and planned, while the plan window is open.
    std::unique_ptr<Session> m_session;
    QPointer<InstallWindow> m_window;
    QString m_lastFolder; // where the file dialog opens next
    bool m_replanning = false;
    bool m_writing = false; // the packs are being put in place
};

// The local files and folders a drop brings, in its order; none for anything else.
QStringList droppedPaths(const QMimeData* mime);

} // namespace kv
