#pragma once
// Whether one member of a downloaded archive may be written under its pack's folder. Every
// member is checked before anything of the pack is written: a single refusal refuses the pack.

#include <QByteArray>
#include <QString>

namespace kv {

enum class MemberKind { File, Folder, SymLink, HardLink, Device, Fifo, Socket, Other };

struct ArchiveMember
{
    QByteArray path; // as the archive stores it, '/' between parts
    MemberKind kind = MemberKind::File;
    QByteArray linkTarget; // a link's target: relative to its folder, or, for a hard link, to the
                           // archive's top
};

// Which file systems' names must hold. Packs move between systems, and a name Windows cannot
// write breaks the pack for the pilots there, so the host's rules are the least asked.
enum class NameRules { Posix, Windows };
NameRules hostNameRules();

enum class MemberRefusal {
    None,
    NotUtf8,  // or a line end or another control character
    Absolute, // "/x", "C:x", "//server/x"
    Backslash,
    ParentStep,  // a ".." part
    OutsidePack, // not under the pack's root
    LinkOutside, // a link whose target leaves the pack, or is absolute
    SpecialFile, // a device, a FIFO, a socket
    Unwritable,  // a name the file system cannot hold (reserved, forbidden character, too long)
};

struct MemberCheck
{
    MemberRefusal refusal = MemberRefusal::None;
    // The path below the pack's root, parts joined by '/', without "." or empty parts; empty for
    // the root itself. Only set when the member is accepted.
    QString relativePath;
};

// packRoot: the pack's root inside the archive ("" for the archive's top, else "A/B"),
// as a normalised path that was itself accepted.
MemberCheck checkMember(const ArchiveMember& member, const QString& packRoot,
                        NameRules rules = hostNameRules());

// The reason, in the user's language, for the plan and the command line.
QString memberRefusalText(MemberRefusal refusal);

// The longest part a name may have in bytes (UTF-8) on the file systems we write to.
inline constexpr qsizetype MaxNamePartBytes = 255;

} // namespace kv
