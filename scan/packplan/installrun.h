#pragma once
// Carrying out an install plan: each pack unpacked or copied whole into "Custom Scenery" (see
// unpackPack), an update's old folder first moved whole into the archive of replaced packs.
// The ini is not written here: the caller saves the text given back, as any other edit.

#include "scan/packplan/installplan.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

struct InstallRunInput
{
    QString replacedPacks; // the folder the replaced packs are moved to
    QDateTime when;        // the date their folders get there
    // Told the bytes written so far and the total of every pack; answers whether to stop.
    std::function<bool(qint64, qint64)> progress;
};

struct PackOutcome
{
    bool ok = false;
    QString error;      // why nothing of it was written, in French
    QString archivedAs; // an update: where the old folder is now
    qint64 bytes = 0;
};

struct InstallRun
{
    QList<PackOutcome> outcomes; // as the plan's packs; those not installed are not ok, no error
    // Stopped by the user: every pack of this run taken out again, every old folder put back.
    bool cancelled = false;
    // The plan's new text, without the entries of the new packs that failed: what to save.
    QString text;
    qsizetype installed() const;
    qsizetype failed() const;
};

InstallRun runInstall(const InstallPlan& plan, const InstallRunInput& input);

// The folder a replaced pack named `name` is moved to, for `when`: "<name> 2024-03-05 14'07'09",
// with " (2)" and on after it when taken.
QString replacedFolderName(const QString& folder, const QString& name, const QDateTime& when);

// The folder of replaced packs in the program's data folder.
QString replacedPacksFolder(const QString& dataFolder);

} // namespace kv
