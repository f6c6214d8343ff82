#include "memberpath.h"

#include "core/text/localisation.h"

#include <QByteArrayList>

#include <cctype>
#include <cstring>

namespace kv {

namespace {

bool hasControl(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return true;
    }
    return false;
}

bool readable(const QByteArray& bytes)
{
    return QByteArrayView(bytes).isValidUtf8() && !hasControl(bytes);
}

bool startsAbsolute(const QByteArray& path)
{
    if (path.startsWith('/'))
        return true;
    // "C:" and "C:x" are drive paths on Windows, whatever the host.
    return path.size() >= 2 && path.at(1) == ':'
           && std::isalpha(static_cast<unsigned char>(path.at(0)));
}

bool reservedOnWindows(const QByteArray& part)
{
    // CON, NUL, COM1… name a device whatever their extension, and trailing spaces do not count.
    QByteArray base = part.left(part.indexOf('.') < 0 ? part.size() : part.indexOf('.'));
    while (base.endsWith(' '))
        base.chop(1);
    base = base.toUpper();
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    return base.size() == 4 && (base.startsWith("COM") || base.startsWith("LPT"))
           && base.at(3) >= '1' && base.at(3) <= '9';
}

bool writablePart(const QByteArray& part, NameRules rules)
{
    if (part.size() > MaxNamePartBytes)
        return false;
    if (rules == NameRules::Posix)
        return true;
    for (const char c : part) {
        if (std::strchr("<>:\"|?*", c) != nullptr)
            return false;
    }
    return !part.endsWith('.') && !part.endsWith(' ') && !reservedOnWindows(part);
}

// The parts of an archive path, or why there are none. "." and empty parts are dropped.
MemberRefusal splitPath(const QByteArray& path, NameRules rules, QByteArrayList& parts)
{
    if (!readable(path))
        return MemberRefusal::NotUtf8;
    if (path.contains('\\'))
        return MemberRefusal::Backslash;
    if (startsAbsolute(path))
        return MemberRefusal::Absolute;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
            return MemberRefusal::ParentStep;
        if (!writablePart(part, rules))
            return MemberRefusal::Unwritable;
        parts.append(part);
    }
    return MemberRefusal::None;
}

bool under(const QByteArrayList& parts, const QByteArrayList& root)
{
    if (parts.size() < root.size())
        return false;
    for (qsizetype i = 0; i < root.size(); ++i) {
        if (parts.at(i) != root.at(i))
            return false;
    }
    return true;
}

// A symbolic link stays in the pack when its target, read from the link's folder, does. ".." is
// allowed only at the target's start: it then climbs real folders of the link's own path, and
// what follows only goes down, so a chain of links that each stay inside cannot climb out.
bool linkStaysInside(const ArchiveMember& member, const QByteArrayList& memberParts,
                     const QByteArrayList& root)
{
    const QByteArray& target = member.linkTarget;
    if (target.isEmpty() || !readable(target) || target.contains('\\') || startsAbsolute(target))
        return false;
    QByteArrayList resolved = memberParts.mid(0, memberParts.size() - 1);
    bool climbing = true;
    for (const QByteArray& part : target.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!climbing || resolved.isEmpty())
                return false;
            resolved.removeLast();
            continue;
        }
        climbing = false;
        resolved.append(part);
    }
    return under(resolved, root);
}

} // namespace

NameRules hostNameRules()
{
#ifdef Q_OS_WIN
    return NameRules::Windows;
#else
    return NameRules::Posix;
#endif
}

MemberCheck checkMember(const ArchiveMember& member, const QString& packRoot, NameRules rules)
{
    MemberCheck check;
    QByteArrayList parts;
    check.refusal = splitPath(member.path, rules, parts);
    if (check.refusal != MemberRefusal::None)
        return check;
    const QByteArrayList root =
        packRoot.isEmpty() ? QByteArrayList() : packRoot.toUtf8().split('/');
    // Only a folder may stand where the pack's own folder goes.
    const bool isRoot = parts.size() == root.size();
    if (!under(parts, root) || (isRoot && member.kind != MemberKind::Folder)) {
        check.refusal = MemberRefusal::OutsidePack;
        return check;
    }
    switch (member.kind) {
    case MemberKind::File:
    case MemberKind::Folder:
        break;
    case MemberKind::SymLink:
        if (!linkStaysInside(member, parts, root))
            check.refusal = MemberRefusal::LinkOutside;
        break;
    case MemberKind::HardLink: {
        // A hard link names another member of the archive, from the archive's top.
        QByteArrayList targetParts;
        if (splitPath(member.linkTarget, rules, targetParts) != MemberRefusal::None
            || targetParts.isEmpty() || !under(targetParts, root))
            check.refusal = MemberRefusal::LinkOutside;
        break;
    }
    case MemberKind::Device:
    case MemberKind::Fifo:
    case MemberKind::Socket:
    case MemberKind::Other:
        check.refusal = MemberRefusal::SpecialFile;
        break;
    }
    if (check.refusal == MemberRefusal::None)
        check.relativePath = QString::fromUtf8(parts.mid(root.size()).join('/'));
    return check;
}

QString memberRefusalText(MemberRefusal refusal)
{
    switch (refusal) {
    case MemberRefusal::None:
        return {};
    case MemberRefusal::NotUtf8:
        return Localisation::Inst_MembreIllisible();
    case MemberRefusal::Absolute:
        return Localisation::Inst_MembreAbsolu();
    case MemberRefusal::Backslash:
        return Localisation::Inst_MembreBarreInverse();
    case MemberRefusal::ParentStep:
        return Localisation::Inst_MembreRemonte();
    case MemberRefusal::OutsidePack:
        return Localisation::Inst_MembreHorsPack();
    case MemberRefusal::LinkOutside:
        return Localisation::Inst_MembreLienSortant();
    case MemberRefusal::SpecialFile:
        return Localisation::Inst_MembreSpecial();
    case MemberRefusal::Unwritable:
        return Localisation::Inst_MembreNonInscriptible();
    }
    return {};
}

} // namespace kv
