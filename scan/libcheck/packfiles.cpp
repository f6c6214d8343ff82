/*
 * Tells whether a pack's own folder holds a name, listing as few folders as it can. FirstFolders
 * numbers the first folder of names, and mayHold uses that number to answer from the root's items
 * alone. find walks a name part by part through listings that listed() reads on demand, from the
 * archive's listing or from disk, and keeps for the life of the PackFiles.
 */
#include "packfiles.h"

#include "scan/formats/nametable.h"
#include "scan/install/folder.h"
#include "scan/install/install.h"
#include "scan/libcheck/exporters.h"

using namespace Qt::StringLiterals;

namespace kv::scan {

NameText FirstFolders::textOf(QByteArrayView bytes)
{
    NameText text{nameText(bytes), -1, std::nullopt};
    const qsizetype slash = text.name.indexOf(u'/');
    // A name that fails these tests keeps folder -1, which mayHold takes as "cannot tell". Cutting
    // "a\b/c.obj" at the slash would give "a\b", where find looks for "a".
    if (slash > 0 && !text.name.contains(u'\\')) {
        const QStringView first = QStringView(text.name).first(slash);
        if (first != u"." && first != u".." && !first.contains(u':')) {
            const QString folded = first.toString().toCaseFolded();
            auto at = m_numbers.constFind(folded);
            if (at == m_numbers.constEnd()) {
                at = m_numbers.insert(folded, qint32(m_names.size()));
                m_names << folded;
            }
            text.folder = *at;
        }
    }
    return text;
}

QString missingFamily(const QString& name)
{
    const QString path = QString(name).replace(u'\\', u'/');
    if (!path.contains(u'/') || isAbsolutePathText(path) || path.startsWith(u"./"_s)
        || path.startsWith(u"../"_s) || (path.size() > 1 && path.at(1) == u':'))
        return {};
    return libraryFamily(name).toCaseFolded();
}

PackFiles::PackFiles(QString root, const QList<Folder::Item>& rootItems,
                     const PackListing* archived)
    : m_root(std::move(root)), m_listing(archived)
{
    // Seeding the root keeps listed() from ever reading it, and lets it assume a folder below the
    // root when it cuts the relative path.
    Listing& listing = m_listings[m_root];
    for (const Folder::Item& item : rootItems) {
        m_rootFolded.insert(item.name.toCaseFolded());
        listing.add(item);
    }
}

void PackFiles::Listing::add(const Folder::Item& item)
{
    exact.insert(item.name, item.kind);
    // Of two names that differ only in case the last one added stays here, while `exact` holds
    // both.
    folded.insert(item.name.toCaseFolded(), item.name);
}

PackFiles::Found PackFiles::find(const QString& name, QString* onDisk)
{
    QString path = name;
    path.replace(u'\\', u'/');
    if (isAbsolutePathText(path) || (path.size() > 1 && path.at(1) == u':'))
        return Found::No;
    QString at = m_root;
    bool exact = true;
    // The kind of the last part, as its folder's listing gives it (links followed).
    std::optional<Folder::Item::Kind> kind;
    for (const QStringView part : QStringView(path).tokenize(u'/', Qt::SkipEmptyParts)) {
        // Refused wherever it stands, even in "a/../b.obj", which would stay inside the pack.
        if (part == u"..")
            return Found::No;
        if (part == u".")
            continue;
        const Listing& listing = listed(at);
        const QString partText = part.toString();
        // The exact name goes first: with "Tree.obj" and "tree.obj" side by side, either one asked
        // for is found as written.
        if (const auto same = listing.exact.constFind(partText); same != listing.exact.cend()) {
            at += u'/' + partText;
            kind = *same;
        } else if (const auto other = listing.folded.constFind(partText.toCaseFolded());
                   other != listing.folded.cend()) {
            exact = false;
            at += u'/' + *other;
            kind = listing.exact.value(*other);
        } else {
            return Found::No;
        }
    }
    // A name that ends on a folder is not found, nor is one without any part, which leaves `kind`
    // empty.
    if (kind != Folder::Item::Kind::File)
        return Found::No;
    if (!exact && onDisk)
        *onDisk = at.mid(m_root.size() + 1);
    return exact ? Found::Exact : Found::OtherCase;
}

bool PackFiles::mayHold(const NameText& text, const FirstFolders& folders)
{
    if (text.folder < 0)
        return true;
    // `folders` goes on growing while a pack is checked; resizing fills only the new places with
    // Unknown and keeps the answers already found.
    if (size_t(text.folder) >= m_inRoot.size())
        m_inRoot.resize(size_t(folders.size()), Unknown);
    qint8& has = m_inRoot[size_t(text.folder)];
    if (has == Unknown)
        has = m_rootFolded.contains(folders.name(text.folder)) ? Present : Absent;
    return has == Present;
}

const PackFiles::Listing& PackFiles::listed(const QString& folder)
{
    auto it = m_listings.find(folder);
    if (it == m_listings.end()) {
        Listing listing;
        if (m_listing) {
            const QString relative = folder.mid(m_root.size() + 1);
            for (const Folder::Item& item : m_listing->value(relative))
                listing.add(item);
        } else {
            const Folder items(folder);
            for (const Folder::Item& item : items.items())
                listing.add(item);
        }
        // Kept even when empty, so a folder without items is not read again.
        it = m_listings.insert(folder, listing);
    }
    return *it;
}

} // namespace kv::scan
