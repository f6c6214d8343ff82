// Any archive member, of any kind, under any pack root: what is accepted stays under the root
// when joined to a folder, whatever the link says, and reads back the same when checked again.
#include "fuzz/fuzzcheck.h"
#include "scan/packinstall/memberpath.h"

#include <QDir>

using namespace kv;

namespace {

bool inside(const QString& path, const QString& top)
{
    return path == top || path.startsWith(top + QLatin1Char('/'));
}

} // namespace

// Input: a kind byte, then the pack root, the path and the link's target, separated by NULs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QList<QByteArray> fields =
        QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)).split('\0');
    ArchiveMember member;
    member.kind = static_cast<MemberKind>(data[0] % (int(MemberKind::Other) + 1));
    member.path = fields.value(1);
    member.linkTarget = fields.value(2);
    // A root is itself an accepted folder's path.
    const MemberCheck rootCheck =
        checkMember({fields.value(0), MemberKind::Folder, {}}, QString(), NameRules::Posix);
    if (rootCheck.refusal != MemberRefusal::None)
        return 0;
    const QString root = rootCheck.relativePath;
    const QString top =
        QStringLiteral("/x/Custom Scenery/") + (root.isEmpty() ? QStringLiteral("P") : root);

    for (const NameRules rules : {NameRules::Posix, NameRules::Windows}) {
        const MemberCheck check = checkMember(member, root, rules);
        if (check.refusal != MemberRefusal::None) {
            REQUIRE(check.relativePath.isEmpty());
            REQUIRE(!memberRefusalText(check.refusal).isEmpty());
            continue;
        }
        const QString& rel = check.relativePath;
        REQUIRE(!rel.startsWith(QLatin1Char('/')) && !rel.endsWith(QLatin1Char('/')));
        REQUIRE(!rel.contains(QLatin1Char('\\')) && !rel.contains(QLatin1String("//")));
        for (const QString& part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            REQUIRE(part != QLatin1String(".") && part != QLatin1String(".."));
        const QString placed = rel.isEmpty() ? top : top + QLatin1Char('/') + rel;
        REQUIRE(QDir::cleanPath(placed) == placed);
        REQUIRE(inside(placed, top));
        if (member.kind == MemberKind::SymLink) {
            const QString folder = placed.left(placed.lastIndexOf(QLatin1Char('/')));
            const QString target = QString::fromUtf8(member.linkTarget);
            REQUIRE(inside(QDir::cleanPath(folder + QLatin1Char('/') + target), top));
        }
        // Checked again under another root, the path is the same.
        const MemberKind plain =
            member.kind == MemberKind::Folder ? MemberKind::Folder : MemberKind::File;
        const QByteArray moved = rel.isEmpty() ? QByteArray("P") : "P/" + rel.toUtf8();
        const MemberCheck again = checkMember({moved, plain, {}}, QStringLiteral("P"), rules);
        REQUIRE(again.refusal == MemberRefusal::None && again.relativePath == rel);
        // Windows's rules are the stricter.
        if (rules == NameRules::Windows)
            REQUIRE(checkMember(member, root, NameRules::Posix).refusal == MemberRefusal::None);
    }
    return 0;
}
