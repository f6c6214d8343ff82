#pragma once

#include "scan/libcheck/libcheck.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>

namespace kv::scan {

// What mends a finding, as the reports say it.
enum class Remedy : quint8 {
    Enable,         // enable the disabled entry that exports it
    InstallLibrary, // install a library nobody here has (or, when `orPackFile`, the pack lacks it)
    UpdateLibrary,  // a library here exports under its folder, but not this name
    Reinstall,      // the pack shipped its folder without the file
    FixCase,        // the pack holds it in another letter case
    Unverifiable,   // X-Plane's own libraries are not there to look at
};

// A pack's findings that one thing mends, as the reports show them.
struct FindingGroup
{
    Remedy remedy = Remedy::InstallLibrary;
    RefStatus status = RefStatus::Missing;
    QString library;         // the library's name as shown; empty for the pack's own files
    QString entry;           // Enable, and a stand-in's: the exporting entry's line
    QString onDisk;          // FixCase: the name as the pack's files write it
    bool orPackFile = false; // InstallLibrary: the folder is nowhere, it may be the pack's own
    qsizetype count = 0;     // of its findings
    QStringList paths;       // the first of them (see groupedFindings)
    // The first `shown` paths, "…" after them when there are more.
    QString examples(qsizetype shown) const;
    // What to do, in French.
    QString action() const;
};
// The group of one finding, whose path is `path`.
FindingGroup groupOf(const LibraryCheck& check, const PackCheck& pack, const Finding& finding,
                     const QString& path);
// Ordered by what mends them, then by library; each with the paths of its first `maxPaths`
// findings, the others only counted.
QList<FindingGroup> groupedFindings(const LibraryCheck& check, const PackCheck& pack,
                                    qsizetype maxPaths = std::numeric_limits<qsizetype>::max());

// The counts of a check, as the window's summary and the command line's last line say them.
QString checkSummary(const LibraryCheck& check, qsizetype packs);
// Whether a status stops a name from loading (missing, disabled, in the wrong case): a stand-in
// loads, and an unverified name may.
bool blocks(RefStatus status);

// The disabled entries that would mend a pack, once each, in the order found: the entry (its
// index in `lines`) and how many packs need it.
struct NeededLibrary
{
    qint32 entry = 0;
    qsizetype packs = 0;
};
QList<NeededLibrary> neededLibraries(const LibraryCheck& check);

} // namespace kv::scan
