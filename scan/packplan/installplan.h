#pragma once
// What installing the packs given would do, worked out before anything is written: for each
// pack, new, an update of the installed pack of its name, or a conflict with another folder of
// that name; its place in the order, by the proposal's rule, the file's order taken as the
// model; and what its DSFs need, checked against the install as it will be.

#include "scan/install/pack.h"
#include "scan/libcheck/findings.h"
#include "scan/packplan/incoming.h"
#include "scan/proposal/tierorder.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv {

enum class PackAction {
    New,      // no folder of that name yet
    Update,   // replaces the installed pack of that name: its line keeps its place and state
    Conflict, // another folder of that name, not the same pack: renamed or skipped
    Refused,  // cannot be installed (see `why`)
};
// Its key, as JSON names it ("new", "update", "conflict", "refused"), and its French name.
QString packActionKey(PackAction action);
QString packActionName(PackAction action);

struct PlannedPack
{
    IncomingPack incoming;
    PackAction action = PackAction::New;
    QString name;          // the folder it is installed as
    bool installed = true; // false when skipped: a conflict not renamed, a refusal, the user
    QString replaced;      // Update: the folder it replaces, moved whole to the archive of packs
    QString why;           // Conflict and Refused: why, in French
    scan::Tier tier = scan::Tier::Unknown;
    QString line;             // its entry in the new file
    qsizetype lineAfter = -1; // that entry's line number in the new file, from 1
    QString above;            // the entry it goes directly above; "" at the end of the file
    QString placedBy;         // why it goes there, in French
    QList<scan::FindingGroup> findings;
    qsizetype blocking = 0; // findings that stop a name from loading
};

struct PlanInput
{
    QString iniPath;
    // The text to add the packs to instead of the file's (the window's, not saved yet).
    std::optional<QString> iniText;
    QString dataFolder; // where the DSF cache is kept; "" for none
    // By index in the incoming packs: the name the user gave, or that it is skipped.
    QHash<qsizetype, QString> renamed;
    QSet<qsizetype> skipped;
    bool enableNeeded = true; // enable, in the new text, the disabled entries the packs need
    std::function<bool(qsizetype, qsizetype)> progress;
};

struct InstallPlan
{
    QString why; // why the file cannot be used, in French; "" when the plan was made
    bool stopped = false;
    QString iniPath;
    QString customScenery;
    QString iniText; // the text the packs are added to
    QString newText; // the same with the packs' entries, and the needed entries enabled if asked
    QList<PlannedPack> packs; // as the incoming packs
    // Disabled entries the packs need, each once: enabled in `newText` when asked.
    QStringList needed;
    bool neededEnabled = false;
    QStringList warnings; // in French

    qsizetype installing() const;
    // Some pack is not installed, or has a finding that stops a name from loading.
    bool hasFindings() const;
};

InstallPlan planInstall(const IncomingSet& incoming, const PlanInput& input);

// Whether the folder `installed` and the pack `incoming`, named `incomingName`, are versions of
// the same pack: the folder is empty, or holds only a pack of that name one level too deep, or
// they share an airport or a DSF, or both are libraries.
bool samePack(const scan::PackFacts& installed, const scan::PackFacts& incoming,
              const QString& incomingName);

} // namespace kv
