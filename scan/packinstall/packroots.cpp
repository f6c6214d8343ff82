#include "packroots.h"

#include "scan/install/pack.h"

#include <QSet>

#include <algorithm>

namespace kv {

namespace {

using namespace Qt::StringLiterals;

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

QString lastPart(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Whether `path` or a folder above it is in `folders` ("" being the top).
bool underAny(const QString& path, const QSet<QString>& folders)
{
    for (QString up = path;; up = parentOf(up)) {
        if (folders.contains(up))
            return true;
        if (up.isEmpty())
            return false;
    }
}

bool inResourceForks(const QString& path)
{
    return path.compare("__MACOSX"_L1, Qt::CaseInsensitive) == 0
           || path.startsWith("__MACOSX/"_L1, Qt::CaseInsensitive);
}

// The folders a member marks as packs, as the scan finds them: the parent of "Earth nav data"
// (given as a folder, or implied by a member below it) or of a file "library.txt".
void addMarkedRoots(const ListedMember& member, QSet<QString>& roots)
{
    const QStringList parts = member.path.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool isFolder = i < parts.size() - 1 || member.folder;
        if (scan::marksPack(parts.at(i), isFolder))
            roots.insert(parts.mid(0, i).join(u'/'));
    }
}

} // namespace

bool looksLikeArchive(const QString& path)
{
    static const QStringList endings = {
        u".zip"_s, u".7z"_s,     u".rar"_s,     u".tar"_s,    u".tgz"_s,     u".tbz2"_s,
        u".txz"_s, u".tar.gz"_s, u".tar.bz2"_s, u".tar.xz"_s, u".tar.zst"_s,
    };
    const QString name = lastPart(path);
    return std::any_of(endings.begin(), endings.end(), [&](const QString& ending) {
        return name.size() > ending.size() && name.endsWith(ending, Qt::CaseInsensitive);
    });
}

PackLayout findPackRoots(const QList<ListedMember>& members)
{
    QSet<QString> marked;
    for (const ListedMember& member : members) {
        if (!inResourceForks(member.path))
            addMarkedRoots(member, marked);
    }
    PackLayout layout;
    for (const QString& root : marked) {
        if (root.isEmpty() || !underAny(parentOf(root), marked))
            layout.packRoots.append(root);
    }
    std::sort(layout.packRoots.begin(), layout.packRoots.end());
    for (const ListedMember& member : members) {
        if (member.folder)
            continue;
        // Resource forks stay out even of a pack at the top.
        if (!inResourceForks(member.path) && underAny(member.path, marked))
            continue;
        (looksLikeArchive(member.path) ? layout.innerArchives : layout.strays).append(member.path);
    }
    std::sort(layout.innerArchives.begin(), layout.innerArchives.end());
    std::sort(layout.strays.begin(), layout.strays.end());
    return layout;
}

} // namespace kv
