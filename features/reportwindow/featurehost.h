#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace kv {

class Desktop;
class GuiDialogs;
struct FileStamp;
class IdleFlag;
class ScanProgress;
struct ToggleResult;

// What a feature of the main window sees of it: its fields, its dialogs and state, the text it
// shows, and the few things a feature asks of it.
class FeatureHost
{
public:
    // The window the feature's dialogs and reports belong to.
    virtual QWidget* hostWindow() = 0;
    virtual GuiDialogs& dialogs() = 0;
    virtual Desktop& desktop() = 0;
    virtual IdleFlag& idle() = 0;
    // The one reading of the packs behind a progress dialog; the Run button stops it too.
    virtual ScanProgress& scans() = 0;

    // The scenery_packs.ini field, the model file's field and whether the model comes from that
    // file, and the data folder ("" when there is none).
    virtual QString iniField() const = 0;
    virtual QString modelFileField() const = 0;
    virtual bool modelFromFile() const = 0;
    virtual QString dataFolder() const = 0;

    // The text a check follows: "Spack Après" after a run, else "Spack Avant", once a run made it
    // or "Activer…" changed it (as the text area shows it when that view is up); none before, and
    // the check reads the file.
    virtual std::optional<QString> heldSceneryText() const = 0;
    // Brings that view up, filled with `fileText` when nothing has filled it yet, and returns the
    // text shown.
    virtual QString showHeldView(const QString& fileText) = 0;
    // Puts a switch of entries into the text shown as one step that Ctrl+Z takes back.
    virtual void applyToggle(const ToggleResult& result) = 0;
    // The name of the view shown.
    virtual QString shownViewName() const = 0;
    // After packs were put in place: "Spack Avant" becomes `fileText`, the file as it was read
    // (`stamp`, so that a save sees a change made since), "Spack Après" `newText`, and the
    // "Différences" view comes up. Nothing is saved.
    virtual void showInstalled(const QString& fileText, const FileStamp& stamp,
                               const QString& newText) = 0;

    // Makes `path` the model file and its source.
    virtual void setModelFile(const QString& path) = 0;
    // Runs, showing the "Différences" view.
    virtual void runShowingDifferences() = 0;
    // The map of the packs, the tiles of the pack whose line, or folder name, is `pack`
    // highlighted.
    virtual void showOnMap(const QString& pack) = 0;

protected:
    FeatureHost() = default;
    ~FeatureHost() = default;
    Q_DISABLE_COPY_MOVE(FeatureHost)
};

} // namespace kv
