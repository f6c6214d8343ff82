#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// How a path is written as text: Windows' drive letter, colon and backslashes, or POSIX' "/" root
// and slashes.
enum class PathStyle { Windows, Posix };

// A mounted drive as the platform lists it: its name as paths spell it ("C:", or "/" for the POSIX
// root) and the real folder that is its root.
struct Drive
{
    QString name;
    QString root;
    bool visible = true;
    bool readable = true;
};

// The drive list and path style that path texts are resolved against. Tests build their own, with
// fake drives mapped to temporary folders.
struct PathContext
{
    PathStyle style = PathStyle::Posix;
    QList<Drive> drives;

    // The platform's current drives and path style (asked afresh on every call).
    static PathContext system();
    QChar separator() const { return style == PathStyle::Windows ? u'\\' : u'/'; }
};

// A file-system entry: a file, a folder, a drive, a shortcut or a name that does not exist yet.
class FolderItem final
{
public:
    FolderItem(Drive drive, PathStyle style, QString fsPath);
    static FolderItem forDrive(const Drive& drive, PathStyle style);

    QString name() const;
    std::optional<FolderItem> parent() const;
    bool isDrive() const;
    // The entry itself exists (a shortcut whose target is gone still exists).
    bool exists() const;
    bool isFolder() const;
    bool isShortcut() const;
    // X-Plane loads it as a scenery folder: a folder, or a link to one (see loadsAsFolder below).
    bool loadsAsFolder() const;
    // Child by name; with `resolve` a shortcut is followed to what it points at.
    FolderItem child(const QString& name, bool resolve) const;
    // Sub-items in name order, without following shortcuts; empty when the folder cannot be listed.
    QList<FolderItem> children() const;
    // Whether the folder could be listed at all.
    bool canList() const;

    // Path for Qt's file APIs ("/" separators) and for the operating system (native separators).
    QString fsPath() const { return m_fsPath; }
    QString nativePath() const;
    const Drive& drive() const { return m_drive; }
    PathStyle style() const { return m_style; }

    friend bool operator==(const FolderItem& a, const FolderItem& b)
    {
        return a.m_fsPath == b.m_fsPath && a.m_drive.name == b.m_drive.name;
    }

private:
    FolderItem fromTarget(const QString& targetFsPath) const;

    Drive m_drive;
    PathStyle m_style;
    QString m_fsPath;
};

using MaybeItem = std::optional<FolderItem>;

// What the file system says of a directory entry, as far as X-Plane's loading goes.
struct EntryFacts
{
    bool dir = false;          // a folder, links followed (symbolic links, junctions)
    bool shortcutFile = false; // a Windows shell shortcut (.lnk), which only Explorer follows
};
// A folder, or a link that the system follows to one: a symbolic link, a junction or a directory
// link. A broken link, or a shortcut file, is not one.
bool loadsAsFolder(const EntryFacts& facts);

// Resolves a path text by walking the drives and then the folders one name at a time. The result
// may name an item that does not exist yet, inside an existing folder; nil when the path cannot be
// placed on any drive.
MaybeItem GetFitemAbsPath(const QString& pathText, bool resolve,
                          const PathContext& context = PathContext::system());

// The item at a path as Qt or the system gives it (either separator, "." and ".." allowed), not
// resolved; nil for the empty path or one that cannot be placed.
MaybeItem itemAtPath(const QString& path);

// The path text of an item; with `separator` a folder's path ends with the separator.
QString AbsPath_f(const FolderItem& item, bool separator);

// A fresh item for the same place; with `resolve` a shortcut is followed unless it is broken.
MaybeItem GetItemMoT_f(const MaybeItem& item, bool resolve);

// The item is there; with `checkShortcut` a shortcut must lead to something that exists.
bool PasNil_Existe_Alias(const MaybeItem& item, bool checkShortcut);

// ".txt" for "a.txt", "." for "a.", "" for "a" and ".profile".
QString Extension_f(const FolderItem& item);

// There are no package folders on the platforms we run on.
bool IsPackage_f(const FolderItem& item);
bool DossPasPack_f(const FolderItem& item);

// The folder that holds the running program.
FolderItem RetDossCetApp(const PathContext& context = PathContext::system());

// Where an open-file or select-folder dialog opens: the initial item itself when it is a folder,
// else its parent, else the user's Documents folder, else the program's own folder. `documents`
// stands in for the platform's Documents folder when given.
FolderItem dialogStartFolder(const MaybeItem& initial,
                             const std::optional<QString>& documents = std::nullopt,
                             const PathContext& context = PathContext::system());

// Text hooks kept for names and paths; both leave the text unchanged.
QString NrmStgEnc(const QString& text, quint32 form);
QString Naff(const QString& text, bool a, bool b);

// Shows items in the platform's file manager.
class Revealer
{
public:
    virtual ~Revealer() = default;
    // Opens the containing folder with the item selected.
    virtual void revealInFolder(const FolderItem& item) = 0;
    // Opens a folder in the file manager.
    virtual void openFolder(const FolderItem& folder) = 0;
};

// Reveals an item in its folder; a drive is opened instead.
void RevealEltFinder(const FolderItem& item, Revealer& revealer);

} // namespace kv
