#pragma once

#include "scan/formats/dsf.h"
#include "scan/install/installscan.h"

#include <QList>

#include <optional>
#include <span>
#include <vector>

namespace kv::scan {

// What the library check keeps of an install between scans, valid as long as nothing it depends
// on changed: for each entry, the names its DSFs use that no enabled library exports (each once,
// with its kind and the index of a DSF that uses it), and the names exported by an enabled library
// that some enabled entry uses. The others resolve to found, whatever the pack's files.
struct NameResidue
{
    struct Use
    {
        quint32 id = 0;
        RefKind kind = RefKind::Object;
        qint32 dsf = 0;
    };
    QList<Use> uses;       // every entry's, one entry after the other
    QList<qsizetype> ends; // where each entry's uses end in `uses`
    QList<quint32> referenced;
    std::span<const Use> of(qsizetype entry) const;
};

// The residue of `install`, from the names of every DSF, once read (readPacks, and the names a
// cache had not read yet: completeNames).
NameResidue nameResidue(const Install& install);

// The residue as the install's cache keeps it (its slot), and back; nullopt when the slot does
// not describe `install`'s entries and DSFs.
InstallSlot slotOfResidue(const NameResidue& residue);
std::optional<NameResidue> residueOfSlot(const InstallSlot& slot, const Install& install);

// What keeps the residue in the install's slot: the check, and the proposal's warning of the
// disabled libraries that enabled packs need.
SlotKeeper residueKeeper();

// The same with who exports each name already known (exportersOf, every export looked up).
struct Exporters;
NameResidue residueFrom(const Install& install, const std::vector<Exporters>& known);

} // namespace kv::scan
