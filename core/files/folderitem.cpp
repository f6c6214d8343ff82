/*
 * Models a place in the file system as a drive plus a cleaned path with forward slashes, and
 * answers questions about it by asking the disk each time. Items are values built from a drive or
 * from another item through parent, child and children, and they may name things that do not
 * exist. A link counts as a shortcut and not as a folder, and it is followed only where a caller
 * asks for it. The free functions build on this to re-find an item, test it and choose a starting
 * folder.
 */
#include "folderitem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

QString cleanRoot(const QString& root)
{
    QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(root));
    // Only a root such as "C:/" or "/" keeps its slash; "/mnt/data/" becomes "/mnt/data".
    if (cleaned.size() > 1 && cleaned.endsWith(u'/') && !cleaned.endsWith(u":/"))
        cleaned.chop(1);
    return cleaned;
}

QString joinFs(const QString& base, const QString& name)
{
    // An empty name gives the base with its slash, which serves as a prefix test: "/mnt/data2"
    // does not start with "/mnt/data/".
    return base.endsWith(u'/') ? base + name : base + u'/' + name;
}

} // namespace

PathContext PathContext::system()
{
    PathContext context;
#ifdef Q_OS_WIN
    context.style = PathStyle::Windows;
    for (const QFileInfo& root : QDir::drives()) {
        QString name = QDir::toNativeSeparators(root.absoluteFilePath());
        if (name.endsWith(u'\\'))
            name.chop(1);
        context.drives << Drive{name, root.absoluteFilePath(), !root.isHidden(), root.isReadable()};
    }
#else
    context.style = PathStyle::Posix;
    // Everything hangs below "/", mounted volumes included, so one drive is enough.
    context.drives << Drive{u"/"_s, u"/"_s, true, true};
#endif
    return context;
}

FolderItem::FolderItem(Drive drive, PathStyle style, QString fsPath)
    : m_drive(std::move(drive)), m_style(style), m_fsPath(std::move(fsPath))
{
    // isDrive and parent compare the root with the path as text, so both must be in the same
    // cleaned form. `fsPath` is stored as given and has to arrive clean.
    m_drive.root = cleanRoot(m_drive.root);
}

FolderItem FolderItem::forDrive(const Drive& drive, PathStyle style)
{
    return FolderItem(drive, style, cleanRoot(drive.root));
}

bool FolderItem::isDrive() const
{
    return m_fsPath == m_drive.root;
}

QString FolderItem::name() const
{
    // A root path has no last component, so its name comes from the drive.
    return isDrive() ? m_drive.name : QFileInfo(m_fsPath).fileName();
}

std::optional<FolderItem> FolderItem::parent() const
{
    if (isDrive())
        return std::nullopt;
    // Cutting at the last slash takes the root's own slash along: "C:/Foo" leaves "C:" and "/usr"
    // leaves "". Both are shorter than the root, which then takes their place.
    QString up = m_fsPath.left(m_fsPath.lastIndexOf(u'/'));
    if (up.size() < m_drive.root.size())
        up = m_drive.root;
    return FolderItem(m_drive, m_style, up);
}

bool FolderItem::exists() const
{
    const QFileInfo info(m_fsPath);
    // QFileInfo::exists follows links, so a link whose target is gone counts only through the
    // second test.
    return info.exists() || info.isSymLink();
}

bool FolderItem::isFolder() const
{
    // A link to a folder is a shortcut, not a folder, as on the platforms' own file managers.
    const QFileInfo info(m_fsPath);
    return info.isDir() && !info.isSymLink();
}

bool FolderItem::isShortcut() const
{
    return QFileInfo(m_fsPath).isSymLink();
}

bool loadsAsFolder(const EntryFacts& facts)
{
    // Unlike isFolder, this accepts a symbolic link to a folder. It works on facts already
    // gathered and does not touch the disk.
    return facts.dir && !facts.shortcutFile;
}

bool FolderItem::loadsAsFolder() const
{
    const QFileInfo info(m_fsPath);
    // isDir follows symbolic links and junctions; isShortcut is only ever true on Windows.
    return kv::loadsAsFolder({info.isDir(), info.isShortcut()});
}

// The child need not exist. With `resolve` a shortcut yields its target, which may be missing too;
// a shortcut whose target cannot be read yields itself.
FolderItem FolderItem::child(const QString& childName, bool resolve) const
{
    FolderItem item(m_drive, m_style, joinFs(m_fsPath, childName));
    if (resolve && item.isShortcut()) {
        const QString target = QFileInfo(item.m_fsPath).symLinkTarget();
        if (!target.isEmpty())
            return fromTarget(QDir::cleanPath(target));
    }
    return item;
}

FolderItem FolderItem::fromTarget(const QString& targetFsPath) const
{
    const QString& root = m_drive.root;
    // The slash that joinFs adds keeps "/mnt/data2/x" from passing as part of "/mnt/data".
    const bool underRoot =
        root == u"/" || targetFsPath == root || targetFsPath.startsWith(joinFs(root, QString()));
    if (underRoot)
        return FolderItem(m_drive, m_style, targetFsPath);
    // The shortcut leads to another drive: place the target on the drive that holds it.
    if (m_style == PathStyle::Posix)
        return FolderItem(Drive{u"/"_s, u"/"_s}, m_style, targetFsPath);
    const QString targetRoot = QFileInfo(targetFsPath).absoluteDir().rootPath();
    QString driveName = QDir::toNativeSeparators(targetRoot);
    if (driveName.endsWith(u'\\'))
        driveName.chop(1);
    return FolderItem(Drive{driveName, targetRoot}, m_style, targetFsPath);
}

bool FolderItem::canList() const
{
    const QFileInfo info(m_fsPath);
    // Reading a folder gives its names, but on POSIX systems reaching its entries also takes the
    // execute right. Links are followed, so a link to a folder can be listed although isFolder is
    // false for it.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

QList<FolderItem> FolderItem::children() const
{
    QList<FolderItem> result;
    const QDir dir(m_fsPath);
    // Hidden entries and broken links are included, sorted without regard to case. A folder that
    // cannot be read gives an empty list, the same as an empty one.
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDir::Name | QDir::IgnoreCase);
    result.reserve(names.size());
    for (const QString& childName : names)
        result << FolderItem(m_drive, m_style, joinFs(m_fsPath, childName));
    return result;
}

QString FolderItem::nativePath() const
{
    return QDir::toNativeSeparators(m_fsPath);
}

// Finds the item again from its parent and name. Only a drive is checked for existence; another
// item comes back even when nothing is there.
MaybeItem GetItemMoT_f(const MaybeItem& item, bool resolve)
{
    if (!item)
        return std::nullopt;
    if (const MaybeItem up = item->parent()) {
        FolderItem found = up->child(item->name(), resolve);
        // A shortcut that leads nowhere is returned as itself instead of as its missing target.
        if (resolve && item->isShortcut() && !found.exists())
            found = up->child(item->name(), false);
        return found;
    }
    if (!item->exists())
        return std::nullopt;
    return FolderItem::forDrive(item->drive(), item->style());
}

bool PasNil_Existe_Alias(const MaybeItem& item, bool checkShortcut)
{
    if (!item)
        return false;
    if (item->exists() && checkShortcut && item->isShortcut()) {
        // A shortcut that leads nowhere comes back as itself and so fails the next test; a target
        // that is a shortcut again fails as well.
        const MaybeItem target = GetItemMoT_f(item, true);
        return target && !target->isShortcut();
    }
    return item->exists();
}

QString Extension_f(const FolderItem& item)
{
    const QStringList pieces = item.name().split(u'.');
    // "a.tar.gz" gives ".gz", while "readme" and ".profile" give nothing, since a single leading
    // dot starts no extension. A name ending in a dot gives ".".
    if (pieces.size() == 1 || (pieces.size() == 2 && pieces.constFirst().isEmpty()))
        return {};
    return u'.' + pieces.constLast();
}

bool IsPackage_f(const FolderItem& /*item*/)
{
    return false;
}

bool DossPasPack_f(const FolderItem& item)
{
    // IsPackage_f is false for every item, so for now this equals isFolder.
    return item.isFolder() && !IsPackage_f(item);
}

FolderItem RetDossCetApp(const PathContext& context)
{
    const QString dir = QDir::cleanPath(QCoreApplication::applicationDirPath());
    const Drive* best = nullptr;
    for (const Drive& drive : context.drives) {
        const QString root = QDir::cleanPath(drive.root);
        const bool holds = root == u"/" || dir == root || dir.startsWith(joinFs(root, QString()));
        // The longest root wins: with drives "/" and "/mnt/data", a program in "/mnt/data/app"
        // belongs to the second.
        if (holds && (!best || root.size() > QDir::cleanPath(best->root).size()))
            best = &drive;
    }
    const Drive drive = best ? *best : Drive{QDir(dir).rootPath(), QDir(dir).rootPath()};
    return FolderItem(drive, context.style, dir);
}

// Tries the initial folder, then the parent of an initial item that is no folder, then the
// documents folder, and last the program's own folder.
FolderItem dialogStartFolder(const MaybeItem& initial, const std::optional<QString>& documents,
                             const PathContext& context)
{
    if (initial && DossPasPack_f(*initial))
        return *initial;
    if (initial) {
        // A drive has no parent, so one that is not there falls through to the documents folder.
        // The parent is returned without a check that it exists.
        if (const MaybeItem up = initial->parent())
            return *up;
    }
    const QString documentsPath =
        documents.value_or(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!documentsPath.isEmpty()) {
        const MaybeItem folder =
            GetFitemAbsPath(QDir::toNativeSeparators(documentsPath), false, context);
        if (folder && folder->isFolder())
            return *folder;
    }
    return RetDossCetApp(context);
}

QString NrmStgEnc(const QString& text, quint32 /*form*/)
{
    return text;
}

QString Naff(const QString& text, bool /*a*/, bool /*b*/)
{
    return text;
}

void RevealEltFinder(const FolderItem& item, Revealer& revealer)
{
    // A drive has no folder to be shown in, so it is opened itself; one that is not there does
    // nothing.
    if (item.parent())
        revealer.revealInFolder(item);
    else if (item.isFolder())
        revealer.openFolder(item);
}

} // namespace kv
