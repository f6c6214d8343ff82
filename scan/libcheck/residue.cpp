/*
 * Works out which names the DSFs of enabled packs use that no enabled entry exports, and turns
 * that result into a compact slot and back. `residueFrom` walks the packs in install order and
 * writes flat lists; `ends` cuts the uses into one run per entry, so an entry's position there
 * must match its position in `install.packs`. `slotOfResidue` and `residueOfSlot` must agree on
 * the order of names and numbers, so a change to one needs the same change in the other.
 */
#include "residue.h"

#include "scan/formats/nametable.h"
#include "scan/libcheck/exporters.h"

#include <QtEndian>

namespace kv::scan {
namespace {

// Whether a pack's DSFs are checked: those of enabled entries X-Plane loads.
bool checked(const InstalledPack& pack)
{
    return pack.enabled && !pack.folder.isEmpty() && !pack.isNew;
}

const NameTable& namesOf(const Install& install)
{
    // A static empty table lets the function return a reference even when the install has no
    // names.
    static const NameTable none;
    return install.names ? *install.names : none;
}

void append(QByteArray& bytes, quint32 value)
{
    // The byte order is fixed here because `residueOfSlot` reads the numbers back as little-endian
    // on every machine.
    const quint32 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

} // namespace

std::span<const NameResidue::Use> NameResidue::of(qsizetype entry) const
{
    if (entry < 0 || entry >= ends.size())
        return {};
    // With `ends` at 2, 2, 3, entry 0 has uses 0 and 1, entry 1 has none and entry 2 has use 2.
    // The span points into `uses`, so it must not outlive the residue or a change to that list.
    const qsizetype from = entry == 0 ? 0 : ends.at(entry - 1);
    return std::span<const Use>(uses.constData() + from, size_t(ends.at(entry) - from));
}

NameResidue residueFrom(const Install& install, const std::vector<Exporters>& known)
{
    const NameTable& names = namesOf(install);
    NameResidue residue;
    std::vector<char> referenced(size_t(names.size()), 0);
    // Holds the mark of the last pack that used each name, so the vector need not be cleared
    // between packs.
    std::vector<quint32> seenIn(size_t(names.size()), 0);
    for (qsizetype i = 0; i < install.packs.size(); ++i) {
        const InstalledPack& pack = install.packs.at(i);
        if (!checked(pack)) {
            // A skipped pack still gets its end, equal to the one before, or every later entry
            // would read its neighbour's uses.
            residue.ends << residue.uses.size();
            continue;
        }
        // Starts at 1, since 0 in `seenIn` means that no pack has used the name yet.
        const auto mark = quint32(i + 1);
        for (qsizetype d = 0; d < pack.facts.dsfs.size(); ++d) {
            const PackFacts::Dsf& dsf = pack.facts.dsfs.at(d);
            if (!dsf.tile || dsf.names.status != DsfHeader::Status::Read)
                continue;
            for (int k = 0; k < RefKinds; ++k) {
                for (const quint32 id : dsf.names.of(RefKind(k))) {
                    const Exporters& exporters = known[id];
                    // This must come before the test below, which leaves the loop for names an
                    // enabled entry exports. `referenced` is kept across packs, so a name is
                    // listed once for the whole install, while `uses` may repeat it from one pack
                    // to another.
                    if (exporters.enabledLibrary && !referenced[id]) {
                        referenced[id] = 1;
                        residue.referenced << id;
                    }
                    if (exporters.enabled != NoEntry || seenIn[id] == mark)
                        continue;
                    seenIn[id] = mark; // met again in another DSF of the pack: said once
                    residue.uses.append({id, RefKind(k), qint32(d)});
                }
            }
        }
        residue.ends << residue.uses.size();
    }
    return residue;
}

NameResidue nameResidue(const Install& install)
{
    return residueFrom(install, exportersOf(install, namesOf(install)));
}

// The slot: its names are the uses' names, then the referenced ones; its bytes, little-endian
// u32s, are the count of entries, each entry's count of uses, each use's kind and DSF, then the
// count of referenced names.
InstallSlot slotOfResidue(const NameResidue& residue)
{
    InstallSlot slot;
    slot.names.reserve(size_t(residue.uses.size() + residue.referenced.size()));
    for (const NameResidue::Use& use : residue.uses)
        slot.names.push_back(use.id);
    slot.names.insert(slot.names.end(), residue.referenced.begin(), residue.referenced.end());
    // Three entries and three uses take 3 + 2 * 3 + 2 = 11 numbers, or 44 bytes; the last 2 are
    // the counts of entries and of referenced names.
    slot.bytes.reserve((residue.ends.size() + 2 * residue.uses.size() + 2) * 4);
    append(slot.bytes, quint32(residue.ends.size()));
    for (qsizetype e = 0; e < residue.ends.size(); ++e)
        append(slot.bytes, quint32(residue.ends.at(e) - (e == 0 ? 0 : residue.ends.at(e - 1))));
    for (const NameResidue::Use& use : residue.uses) {
        append(slot.bytes, quint32(use.kind));
        append(slot.bytes, quint32(use.dsf));
    }
    append(slot.bytes, quint32(residue.referenced.size()));
    return slot;
}

std::optional<NameResidue> residueOfSlot(const InstallSlot& slot, const Install& install)
{
    const QByteArrayView bytes(slot.bytes);
    qsizetype at = 0;
    const auto next = [&]() -> std::optional<quint32> {
        if (bytes.size() - at < 4)
            return std::nullopt;
        at += 4;
        return qFromLittleEndian<quint32>(bytes.data() + at - 4);
    };
    const std::optional<quint32> entries = next();
    if (!entries || qsizetype(*entries) != install.packs.size())
        return std::nullopt;
    NameResidue residue;
    qsizetype total = 0;
    for (quint32 e = 0; e < *entries; ++e) {
        const std::optional<quint32> count = next();
        // Each count is bounded before it is added, and the sum is checked again below, before
        // anything is reserved or indexed by it.
        if (!count || *count > slot.names.size())
            return std::nullopt;
        residue.ends << (total += *count);
    }
    if (total > qsizetype(slot.names.size()))
        return std::nullopt;
    residue.uses.reserve(total);
    for (qsizetype u = 0, entry = 0; u < total; ++u) {
        // Steps over entries without uses: with ends 2, 2, 3, use 2 moves from entry 0 straight to
        // entry 2. It stops in range because the last end is `total`, which is above `u`.
        while (residue.ends.at(entry) <= u)
            ++entry;
        const std::optional<quint32> kind = next();
        const std::optional<quint32> dsf = next();
        // The kind is checked before it is cast to the enum, and the DSF index against the packs
        // as they are now.
        if (!kind || !dsf || *kind >= quint32(RefKinds)
            || qsizetype(*dsf) >= install.packs.at(entry).facts.dsfs.size())
            return std::nullopt;
        residue.uses.append({slot.names[size_t(u)], RefKind(*kind), qint32(*dsf)});
    }
    const std::optional<quint32> referenced = next();
    // The names left over must be exactly the referenced ones and the bytes must be used up, so a
    // slot that is too long is refused like one cut short.
    if (!referenced || qsizetype(*referenced) != qsizetype(slot.names.size()) - total
        || at != bytes.size())
        return std::nullopt;
    residue.referenced = QList<quint32>(slot.names.begin() + total, slot.names.end());
    return residue;
}

SlotKeeper residueKeeper()
{
    // A slot is judged by decoding it in full and dropping the result.
    return {[](const Install& install, const InstallSlot& slot) {
                return residueOfSlot(slot, install).has_value();
            },
            [](const Install& install) { return slotOfResidue(nameResidue(install)); }};
}

} // namespace kv::scan
