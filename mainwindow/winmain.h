#pragma once

#include "core/files/textread.h"
#include "core/net/modelsources.h"
#include "core/reorder/reorder.h"
#include "core/reorder/textedit.h"
#include "features/reportwindow/featurehost.h"
#include "mainwindow/textarea.h"
#include "utilities/idleflag.h"
#include "utilities/programstate.h"

#include <QDateTime>
#include <QLockFile>
#include <QMainWindow>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace kv {

namespace prefs {
struct Settings;
}

class Anchoring;
class CheckWindow;
class InstallFeature;
class MapFeature;
class ModelFetcher;
class ProposeWindow;
class ScanProgress;

// The main window: the model and scenery-pack paths, the run, the three views of the texts and
// the tools that act on the text shown. It asks for the help window and the "Spécial A" window by
// signals; the application opens them. "Proposer un modèle", "Vérifier les bibliothèques",
// "Carte des packs" and "Installer des packs" are features of their own, which it hosts.
class WinMain final : public QMainWindow, private FeatureHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WinMain)

public:
    // Design size of the window's content.
    static constexpr QSize DesignSize{760, 500};
    static constexpr QSize MinimumSize{720, 400};

    // The maker's page of version history, opened from the version label.
    static inline const QString VersionHistoryUrl =
        QStringLiteral("https://kestrolvandium.example.org/versions.html");

    // The model that the URL field offers until the user types another.
    static inline const QString DefaultModelUrl =
        QStringLiteral("https://kestrolvandium.example.org/models/scenery_packs_Model01.ini");

    // `menus`, when given, is the application's menu bar and becomes the window's own.
    explicit WinMain(const WindowContext& context, QMenuBar* menus = nullptr);
    ~WinMain() override;

    // The texts of the last run and their colour lists.
    SceneryTexts texts;
    // The view whose text the display area shows (a row of PopMenuAff).
    qint64 MemPopMaff = 0;
    bool OnStxtVersion = false;

    // Opening: screen and preferences-folder checks, preferences, idle state. A failure is shown
    // in a stop dialog and the window closes.
    void Event_Opening();
    // Whether a close must be refused; a close the program accepts is carried out in two steps
    // through TimerQuit.
    bool Event_CancelClosing(bool appQuitting);
    void TimerQuit_Action();
    // Hands a quit over to the close sequence, which saves first (TimerQuit).
    void startQuitTimer();

    // This window's share of the enabling rule: its controls and the Run caption follow `idle`.
    void EnableMenuBoutons(bool idle);

    // The preferences file, read into the window's fields and the program state, and written back.
    void PrefsCharger();
    void PrefsSauver();

    // Shows the view selected in PopMenuAff, coloured.
    void AffArea();
    void PopMenuAff_SelectionChanged();
    // Selects the whole line around a caret position and returns the line's start.
    qint64 SelLigneEnt(qint64 position, qint64 length);

    // The display area's text with the line feeds that were put into it.
    QString textAreaText() const;
    // What the "Différences" row shows: the unified difference from "Spack Avant" to "Spack Après".
    QString differencesText() const;

    void BtnAide_Pressed();
    void BtnAffDoss_Pressed();
    void SegButtSpecA_Pressed();
    // Keeps the "Spécial A" toggle in step with the tool window.
    void setSpecAToggle(bool on);

    // Choosing (or, with reveal, showing in the file manager) the model file, the user's file and
    // the archive folder.
    void ActSelFichModel(bool reveal);
    void ActSelFichSpack(bool reveal);
    void ActSelArchivDoss(bool reveal);
    void BtnSelFichModel_Pressed();
    void BtnSelFichSpack_Pressed();
    void BtnSelArchivDoss_Pressed();
    void BtnOuvUrlModel_Pressed();

    // Switching the selected entries on or off, and searching the text shown.
    void BtnEnabDis_Pressed();
    void PushButtCherch_Pressed();
    void PushButtInitCherch_Pressed();

    // The run: the button arms the timer, whose action reads the model and carries on.
    void BtnRun_Pressed();
    void TimerDebRun_Action();
    // The model has come (a failure as its error text): the run goes on.
    void ModelSource_Read(const ModelRead& read);
    void RunSuite();

    // Makes the source of a run's model; tests put in their own sources.
    using SourceMaker =
        std::function<std::unique_ptr<ModelSource>(ModelKind kind, const QString& location)>;
    void setSourceMaker(SourceMaker make) { m_makeSource = std::move(make); }

    // "Proposer un modèle" and "Vérifier les bibliothèques", the menu's entry points.
    void ActProposerModele();
    void ActVerifierBibliotheques();
    // "Carte des packs", the menu's entry point.
    void ActCarteDesPacks();
    // "Installer des packs", the menu's entry point; archives and folders dropped on the window
    // go the same way.
    void ActInstallerPacks();

    // Saving the text shown.
    void BtnSave_Pressed();
    void ActSaveFile();

    // Where the save reads the time for an archive name.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

Q_SIGNALS:
    void helpRequested();
    // The "Spécial A" toggle asks for the tool window to be opened or closed.
    void toolWindowRequested(bool open);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Selection { ModelFile, SceneryPacks, ArchiveFolder };
    void select(Selection which, bool reveal);
    bool shiftHeld() const;
    void StaticTextVersion_MouseEnter();
    void StaticTextVersion_MouseExit();
    bool StaticTextVersion_MouseDown();
    void StaticTextVersion_MouseUp(QPoint position);
    void buildControls();
    void connectHandlers();
    void applyColours(const OffsetList& lineOffsets);
    // Puts a switch of entries into the text area as one step that Ctrl+Z takes back.
    void applyToggle(const ToggleResult& result) override;
    void paintRuns(const QList<ColourRun>& runs);
    // The grey hint of the empty text area: how to begin, or that there is no difference.
    QString placeholderOfView() const;
    prefs::Settings settingsOfWindow() const;
    // Takes the data folder's lock, or notes that another copy holds it; the window, once open,
    // says so.
    void lockPrefs();
    void tellPrefsOfAnotherCopy();
    void applySettings(const prefs::Settings& settings);

    // A run's synchronous part, its dialogs included: at work, with "Arrêter" recorded.
    class RunScope final
    {
    public:
        explicit RunScope(WinMain& window);
        ~RunScope();
        Q_DISABLE_COPY_MOVE(RunScope)

    private:
        WinMain& m_window;
        IdleFlag::Work m_work;
        bool m_outer;
    };
    // The features' view of the window.
    QWidget* hostWindow() override { return this; }
    GuiDialogs& dialogs() override { return m_dialogs; }
    Desktop& desktop() override { return m_desktop; }
    IdleFlag& idle() override { return m_idle; }
    ScanProgress& scans() override { return *m_scans; }
    QString iniField() const override;
    QString modelFileField() const override;
    bool modelFromFile() const override;
    QString dataFolder() const override;
    std::optional<QString> heldSceneryText() const override;
    QString showHeldView(const QString& fileText) override;
    QString shownViewName() const override;
    void setModelFile(const QString& path) override;
    void runShowingDifferences() override;
    void showOnMap(const QString& pack) override;
    void showInstalled(const QString& fileText, const FileStamp& stamp,
                       const QString& newText) override;
    // Archives or folders dragged over the window, the display area included, are taken while the
    // program is idle; anything else dropped on the area is text.
    bool takesDrop(QDropEvent* event) const;
    bool dropOnTextArea(QEvent* event);
    // The view whose text a check follows and "Activer…" edits: "Spack Après" after a run, else
    // "Spack Avant".
    View heldView() const;

    // Cancels the source of a run under way and waits for its thread.
    void endModelSource();

    // How soon a quit that arrived during a work tries again.
    static constexpr int QuitRetryMs = 100;

    GuiDialogs& m_dialogs;
    Desktop& m_desktop;
    IdleFlag& m_idle;
    bool m_inRun = false;
    bool m_stopAfterRun = false;
    SourceMaker m_makeSource;
    // The source of the last run's model, kept until the next run or the window's end.
    std::unique_ptr<ModelSource> m_source;
    // The reading of the packs the features share, and the features.
    ScanProgress* m_scans = nullptr;
    std::unique_ptr<ProposeWindow> m_propose;
    std::unique_ptr<CheckWindow> m_check;
    std::unique_ptr<MapFeature> m_map;
    std::unique_ptr<InstallFeature> m_install;
    // Held while this copy owns the preferences; another copy with the same data folder holds it
    // instead, and this one then leaves the preferences file alone.
    std::unique_ptr<QLockFile> m_prefsLock;
    bool m_prefsOfAnotherCopy = false;
    QString m_prefsLockFailure; // why the lock could not be taken, when no other copy holds it
    ProgramState& m_state;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    QWidget* m_content = nullptr;
    Anchoring* m_anchoring = nullptr;

    QPushButton* BtnSelFichModel = nullptr;
    QRadioButton* RdButtSrc0 = nullptr;
    QRadioButton* RdButtSrc1 = nullptr;
    QLineEdit* TextFieldMod1 = nullptr;
    QLineEdit* TextFieldMod2 = nullptr;
    QPushButton* BtnOuvUrlModel = nullptr;
    QPushButton* BtnSelFichSpack = nullptr;
    QLineEdit* TextFieldSpack = nullptr;
    QLabel* LbSpack = nullptr;
    TextArea* TextAreaAff = nullptr;
    QPushButton* BtnRun = nullptr;
    QTimer* TimerDebRun = nullptr;
    QPushButton* BtnSelArchivDoss = nullptr;
    QLineEdit* TextFieldArchiv = nullptr;
    QPushButton* BtnSave = nullptr;
    QCheckBox* ChBoxArchiv = nullptr;
    QLabel* StaticTextVersion = nullptr;
    QPushButton* BtnAide = nullptr;
    QPushButton* BtnEnabDis = nullptr;
    QPushButton* BtnAffDoss = nullptr;
    QLineEdit* TextFieldCherch = nullptr;
    QPushButton* PushButtCherch = nullptr;
    QLabel* LabBlockUI = nullptr;
    QPushButton* PushButtInitCherch = nullptr;
    ModelFetcher* URLCnctLirePage = nullptr;
    QComboBox* PopMenuAff = nullptr;
    QPushButton* SegButtSpecA = nullptr;
    QTimer* TimerQuit = nullptr;
};

} // namespace kv
