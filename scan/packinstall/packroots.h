#pragma once
// Where the packs are in what the user gives: the members of an archive, or the files of a
// folder, as paths checked by checkMember. Nothing is read but the names.

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

struct ListedMember
{
    QString path; // '/' between parts, no "." or ".." parts, no empty part
    bool folder = false;
};

struct PackLayout
{
    // The folders that are packs, nearest the top: a pack inside a pack is part of it. "" is the
    // top itself. Sorted.
    QStringList packRoots;
    // Archives outside every pack: listed for the user, never opened.
    QStringList innerArchives;
    // Files outside every pack and not archives (a readme, __MACOSX/…): not installed.
    QStringList strays;
};

// A folder is a pack when it holds a folder "Earth nav data" or a file "library.txt", in any
// letter case, as the scan finds packs. macOS's resource forks (__MACOSX/) never make a pack.
PackLayout findPackRoots(const QList<ListedMember>& members);

// Whether `path` names an archive by its extension (.zip, .7z, .rar, .tar, .tar.gz, .tgz, …).
bool looksLikeArchive(const QString& path);

} // namespace kv
