/*
 * Compares the folder names found in scenery lines with one another and with the folders on disk,
 * and returns the findings as text ready to show. Both checks first reduce their lines to names
 * through folderNames. One then sorts the names to bring duplicates together; the other pairs
 * sub-folders with names and reports what is left over on either side. An empty result means there
 * is nothing to report. The names are handled as views, so the text behind the lines must stay
 * alive during the call.
 */
#include "checks.h"

#include "lineindex.h"
#include "localisation.h"
#include "scenerytext.h"
#include "userio.h"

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
        for (const QStringView piece : line.tokenize(u'\t')) {
            const QStringView name = folderNameOf(piece);
            if (!name.isEmpty())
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
    QList<QStringView> names = folderNames(lines);
    // Sorting makes duplicates neighbours. The sort is stable, so spellings that differ only in
    // case stay in line order and the second one is reported: Abc, abc, ABC gives the single item
    // abc.
    std::stable_sort(names.begin(), names.end(), [](QStringView a, QStringView b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QString result;
    QStringView previous;
    for (qsizetype k = 1; k < names.size(); ++k) {
        if (names.at(k - 1).compare(names.at(k), Qt::CaseInsensitive) == 0) {
            // A third or later copy equals the name just reported and adds nothing.
            if (previous.compare(names.at(k), Qt::CaseInsensitive) != 0) {
                previous = names.at(k);
                appendItem(result, names.at(k));
            }
        } else {
            previous = QStringView();
        }
    }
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
    // Without a folder that can be listed the result is empty, just as when everything matches.
    if (!folder || !folder->canList())
        return {};
    const QList<QStringView> names = folderNames(lines);
    // Each sub-folder takes the first name still free that equals its own.
    const LineIndex index(names);
    // Positions of the names under their index id, in ascending order. With names A, B, A and one
    // folder A on disk, the folder takes position 0 and the A at position 2 is left to be
    // reported.
    std::vector<std::vector<qsizetype>> positions(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        positions[size_t(index.idOf(i))].push_back(i);
    std::vector<size_t> nextFree(size_t(names.size()), 0);
    std::vector<bool> taken(size_t(names.size()), false);

    QString result;
    for (const FolderItem& child : folder->children()) {
        // Links to folders are skipped here too, so a name that only a link answers to ends up
        // among the remaining ones.
        if (!child.isFolder())
            continue;
        const QString childName = child.name();
        const LineIndex::Entry entry = index.find(childName);
        bool matched = false;
        if (entry.first >= 0) {
            const std::vector<qsizetype>& same = positions[size_t(entry.first)];
            size_t& next = nextFree[size_t(entry.first)];
            if (next < same.size()) {
                taken[size_t(same[next])] = true;
                ++next;
                matched = true;
            }
        }
        if (!matched)
            appendItem(result, childName);
    }
    if (!result.isEmpty())
        result.prepend(Localisation::Txt_DossDsDossPasDsScen());

    QList<QStringView> remaining;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!taken[size_t(i)])
            remaining << names.at(i);
    }
    if (remaining.isEmpty())
        return result;
    // The spacer belongs between two blocks, so it is left out when the first one is empty.
    if (!result.isEmpty())
        result += PlatformEol + u' ' + PlatformEol;
    result += Localisation::Txt_ScenDsScenIniPasDsDoss();
    for (const QStringView name : remaining)
        appendItem(result, name);
    return result;
}

} // namespace kv
