#pragma once

#include "scan/install/folder.h"
#include "scan/install/pack.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kv::scan {

// A name's text, and the number of its first folder case-folded when it is a plain one
// ("objects" of "objects/a.obj"; not "..", ".", a drive or a name written with "\\"): a few
// folders serve many names, and each pack's root is asked once for each.
struct NameText
{
    QString name;
    qint32 folder = -1;
    // Once the name is found missing: its library family, case-folded, "" when it names no
    // library's folder (see missingFamily).
    std::optional<QString> family;
};

// The first folders of the names met, numbered.
class FirstFolders
{
public:
    NameText textOf(QByteArrayView bytes);
    const QString& name(qint32 folder) const { return m_names.at(folder); }
    qsizetype size() const { return m_names.size(); }

private:
    QHash<QString, qint32> m_numbers;
    QStringList m_names;
};

// A missing name's library family, case-folded; "" when it names no library's folder: no folder
// at all, or one climbing out of the pack, or an absolute path. Such a name is the pack's own.
QString missingFamily(const QString& name);

// The pack's own files, looked up component by component in listings read once each, so that
// a name in the exact letter case is told from one in another case on every system. A name that
// could lead outside the pack (absolute, with a drive, or climbing with "..") is never looked for.
class PackFiles
{
public:
    // `rootItems`: what the scan found in the pack's folder, which is not listed again;
    // `archived`, when given, stands for the pack's folders, which are then never read.
    PackFiles(QString root, const QList<Folder::Item>& rootItems,
              const PackListing* archived = nullptr);

    enum class Found { Exact, OtherCase, No };
    // `onDisk`, for OtherCase: the name as the pack's files write it.
    Found find(const QString& name, QString* onDisk = nullptr);

    // Whether the name's first folder, in any letter case, is in the pack's root (asked once for
    // each folder): most missing names stop there.
    bool mayHold(const NameText& text, const FirstFolders& folders);

private:
    // A folder's entries with their kinds, as listed: whether a name is a file is known without
    // asking the system again.
    struct Listing
    {
        QHash<QString, Folder::Item::Kind> exact;
        QHash<QString, QString> folded; // case-folded name: the name as listed
        void add(const Folder::Item& item);
    };
    const Listing& listed(const QString& folder);

    QString m_root;
    const PackListing* m_listing = nullptr;
    QSet<QString> m_rootFolded;
    enum : qint8 { Unknown = -1, Absent, Present };
    std::vector<qint8> m_inRoot; // by first folder
    QHash<QString, Listing> m_listings;
};

} // namespace kv::scan
