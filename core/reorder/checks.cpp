#include "checks.h"

#include "core/text/lineindex.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/userio/userio.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// Folder names of the lines, in order. A line holding a tab counts as two pieces, as it does when
// the lines travel joined by tabs.
QList<QStringView> folderNames(const QList<QStringView>& lines)
{
    QList<QStringView> names;
    names.reserve(lines.size());
    for (const QStringView line : lines) {
        if (!line.contains(u'\t')) {
            if (const QStringView name = folderNameOf(line); !name.isEmpty())
                names << name;
            continue;
        }
        for (const QStringView piece : line.tokenize(u'\t')) {
            if (const QStringView name = folderNameOf(piece); !name.isEmpty())
                names << name;
        }
    }
    return names;
}

QList<QStringView> asOneLine(const QString& text)
{
    return {QStringView(text)};
}

void appendItem(QString& text, QStringView name)
{
    text += PlatformEol;
    text += u" - "_s;
    text += name;
}

} // namespace

QString TestModelScen(const QString& tabSeparatedLines)
{
    return TestModelScen(asOneLine(tabSeparatedLines));
}

QString TestModelScen(const QList<QStringView>& lines)
{
    // A name met more than once is reported once, with the letters of its second occurrence (the
    // one a stable sort puts second), and the report is in sorted order.
    const QList<QStringView> names = folderNames(lines);
    const LineIndex index(names);
    std::vector<qsizetype> seen(size_t(names.size()), 0);
    QList<QStringView> repeated;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (++seen[size_t(index.idOf(i))] == 2)
            repeated << names.at(i);
    }
    std::stable_sort(repeated.begin(), repeated.end(), lessIgnoringCase);
    QString result;
    for (const QStringView name : repeated)
        appendItem(result, name);
    if (!result.isEmpty())
        result.prepend(Localisation::Txt_ScenPlusDuneFois());
    return result;
}

QString TestFolderScen(const QString& tabSeparatedLines, const MaybeItem& folder)
{
    return TestFolderScen(asOneLine(tabSeparatedLines), folder);
}

QString TestFolderScen(const QList<QStringView>& lines, const MaybeItem& folder)
{
    if (!folder || !folder->canList())
        return {};
    const QList<QStringView> names = folderNames(lines);
    // Each sub-folder takes the first name still free that equals its own: the names of one id
    // are chained in order, and each id keeps the head of its chain.
    const LineIndex index(names);
    std::vector<qint32> nextSame(size_t(names.size()), -1);
    std::vector<qint32> freeHead(size_t(names.size()), -1);
    std::vector<qint32> lastSame(size_t(names.size()), -1);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const size_t id = size_t(index.idOf(i));
        if (lastSame[id] < 0)
            freeHead[id] = qint32(i);
        else
            nextSame[size_t(lastSame[id])] = qint32(i);
        lastSame[id] = qint32(i);
    }
    std::vector<qint32>().swap(lastSame);
    std::vector<bool> taken(size_t(names.size()), false);

    QString result;
    for (const FolderItem& child : folder->children()) {
        // Packs kept on another disk are linked in, and X-Plane loads the links like folders.
        if (!child.loadsAsFolder())
            continue;
        const QString childName = child.name();
        const LineIndex::Entry entry = index.find(childName);
        qint32* head = entry.first >= 0 ? &freeHead[size_t(entry.first)] : nullptr;
        if (head && *head >= 0) {
            taken[size_t(*head)] = true;
            *head = nextSame[size_t(*head)];
        } else {
            appendItem(result, childName);
        }
    }
    if (!result.isEmpty())
        result.prepend(Localisation::Txt_DossDsDossPasDsScen());

    qsizetype remainingSize = 0;
    for (qsizetype i = 0; i < names.size(); ++i)
        remainingSize += taken[size_t(i)] ? 0 : names.at(i).size() + PlatformEol.size() + 3;
    if (remainingSize == 0)
        return result;
    if (!result.isEmpty())
        result += PlatformEol + u' ' + PlatformEol;
    result += Localisation::Txt_ScenDsScenIniPasDsDoss();
    result.reserve(result.size() + remainingSize);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!taken[size_t(i)])
            appendItem(result, names.at(i));
    }
    return result;
}

} // namespace kv
