// The reordering and its checks exactly step by step, with linear look-ups: the reference that
// the fast versions are compared with.
#include "reference_reorder.h"

#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/userio/userio.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::reference {
namespace {

// Names keep their input order and their duplicates, which both checks below rely on; a piece for
// which RetScenLigne returns nothing is left out.
QStringList folderNames(const QString& tabSeparatedLines)
{
    QStringList names;
    for (const QString& piece : tabSeparatedLines.split(u'\t')) {
        QString name = RetScenLigne(piece);
        if (!name.isEmpty())
            names << std::move(name);
    }
    return names;
}

QString listItem(const QString& name)
{
    return PlatformEol + u" - "_s + name;
}

} // namespace

// Lists each repeated name once; an empty string means there is none. Sorting brings equal names
// side by side, so comparing neighbours is enough: for Beta, Alpha, Alpha, Alpha the first pair
// adds Alpha, previous keeps the second pair from adding it again, and Beta clears previous.
QString TestModelScen(const QString& tabSeparatedLines)
{
    QStringList names = folderNames(tabSeparatedLines);
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QString result;
    QString previous;
    for (qsizetype k = 1; k < names.size(); ++k) {
        if (sameLine(names.at(k - 1), names.at(k))) {
            if (!sameLine(previous, names.at(k))) {
                previous = names.at(k);
                result += listItem(names.at(k));
            }
        } else {
            previous.clear();
        }
    }
    if (!result.isEmpty())
        result.prepend(Localisation::Txt_ScenPlusDuneFois());
    return result;
}

// Each folder takes one matching name off the list, so the names left over have no folder: Alpha,
// Beta and Own against the folders Alpha and Beta leave Own. A name listed twice for one folder
// leaves its second copy. A missing or unlistable folder gives an empty report, which CreerSpack
// does not show.
QString TestFolderScen(const QString& tabSeparatedLines, const MaybeItem& folder)
{
    if (!folder || !folder->canList())
        return {};
    QStringList names = folderNames(tabSeparatedLines);
    QString result;
    for (const FolderItem& child : folder->children()) {
        if (!child.isFolder())
            continue;
        const QString childName = child.name();
        const auto match = std::find_if(names.begin(), names.end(), [&](const QString& name) {
            return sameLine(name, childName);
        });
        if (match != names.end())
            names.erase(match);
        else
            result += listItem(childName);
    }
    if (!result.isEmpty())
        result.prepend(Localisation::Txt_DossDsDossPasDsScen());
    if (names.isEmpty())
        return result;
    if (!result.isEmpty())
        result += PlatformEol + u' ' + PlatformEol;
    result += Localisation::Txt_ScenDsScenIniPasDsDoss() + PlatformEol + u" - "_s
              + names.join(PlatformEol + u" - "_s);
    return result;
}

} // namespace kv::reference

namespace kv::reference {
namespace {

// First index of a line equal to x at or after `from`, or -1.
qsizetype indexOfLine(const QStringList& lines, QStringView x, qsizetype from = 0)
{
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (sameLine(lines.at(i), x))
            return i;
    }
    return -1;
}

qint16 warnOnce(UserIO& io, const QString& message, const QString& explanation)
{
    io.beep();
    return io.MyDialogBox({message, explanation, Localisation::Btn_Ok(), {}, {}, IconNote});
}

void showReport(UserIO& io, const QString& message)
{
    io.beep();
    io.MyDialogBox({message, {}, Localisation::Btn_Ok(), {}, {}, IconNote});
}

// CreerSpack appends to these lists, so leftovers would mix with the new offsets. The message
// gives the last index: three leftovers are reported as 2.
void repairNonEmptyList(OffsetList& list, QStringView listName, UserIO& io)
{
    if (list.isEmpty())
        return;
    BeepNbT(io, 3);
    io.internalError(InternalErrorHead + PlatformEol + u"RunSpack, It should be -1 :"_s
                     + PlatformEol + listName.toString() + u".LastIndex = "_s
                     + QString::number(list.size() - 1));
    list.clear();
}

// Works on its own copy, so the caller's lines keep their order.
QStringList sortedLines(QStringList lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return lines;
}

} // namespace

void CreerSpack(SceneryTexts& texts, const MaybeItem& folder, UserIO& io)
{
    QStringList M = splitLines(texts.TextModel);
    QStringList U = splitLines(texts.TextSrcSpack);
    dropTrailingEmpty(M);
    dropTrailingEmpty(U);
    const qsizetype k = M.size() - 1;
    const qsizetype j = U.size() - 1;

    repairNonEmptyList(texts.CoulModSpack, u"CoulModSpack", io);

    const QString duplicateNames = reference::TestModelScen(M.join(u'\t'));
    if (!duplicateNames.isEmpty()) {
        texts.TextDestSpack = ErrorMarker;
        showReport(io, duplicateNames);
        return;
    }

    QStringList R = splitLines(TxtDebSpack);
    // Both passes start at h and take for granted that the two texts begin with as many header
    // lines as TxtDebSpack.
    const qsizetype h = R.size();

    // Model pass: the model's order, with the user's on/off state.
    for (qsizetype l = h; l <= k; ++l) {
        const QString& line = M.at(l);
        if (line.isEmpty()) {
            R << QString();
            continue;
        }
        const QString cp = counterpart(line);
        qint16 warn = 0;
        QString chosen = line;
        qsizetype c = indexOfLine(U, line);
        // If the line is missing, c is -1 and this searches again from 0, finds nothing and gives
        // no warning.
        if (c < j && indexOfLine(U, line, c + 1) >= 0)
            warn = warnOnce(io, Localisation::Txt_ProbLignPresDxFois(), line);
        if (!cp.isEmpty()) {
            const qsizetype b = indexOfLine(U, cp);
            if (b < j && indexOfLine(U, cp, b + 1) >= 0)
                warn = warnOnce(io, Localisation::Txt_ProbLignPresDxFois(), cp);
            // The user has at most the other state of this entry, so that form is chosen; c stays
            // -1 if neither form is there.
            if (c == -1) {
                chosen = cp;
                c = b;
            } else if (b >= 0) {
                warn = warnOnce(io, Localisation::Txt_ProbLignEquiv(), line + PlatformEol + cp);
            }
        }
        // A non-zero answer keeps the line out of both R and CoulModSpack; the user pass can still
        // bring it in, since R lacks it.
        if (warn != 0)
            continue;
        if (c == -1)
            texts.CoulModSpack << LongTxtTab(M, LgTxtEoF, l - 1);
        else
            R << chosen;
    }

    repairNonEmptyList(texts.CoulDestSpack, u"CoulDestSpack", io);

    // User pass: lines the model lacks keep their own line number where the result is long enough.
    qsizetype m = R.size() - 1;
    for (qsizetype idx = h; idx <= j; ++idx) {
        const QString& u = U.at(idx);
        if (u.isEmpty() || indexOfLine(R, u) >= 0)
            continue;
        if (m < idx) {
            R << u;
            texts.CoulDestSpack << LongTxtTab(R, LgTxtEoF, m);
        } else {
            R.insert(idx, u);
            texts.CoulDestSpack << LongTxtTab(R, LgTxtEoF, idx - 1);
        }
        ++m;
    }

    texts.TextDestSpack = joinLines(R) + TxtEoF;

    const QStringList sortedU = sortedLines(U);
    const QStringList sortedR = sortedLines(R);
    // Order aside, R must hold the same lines as U, blank ones included. On a mismatch the result
    // stays in TextDestSpack, but the folder check is skipped.
    if (!sameLine(joinLines(sortedU), joinLines(sortedR))) {
        showReport(io, Localisation::Txt_ProblemCompInitFinal());
        return;
    }

    const QString folderReport = reference::TestFolderScen(sortedR.join(u'\t'), folder);
    if (!folderReport.isEmpty())
        showReport(io, folderReport);
}

} // namespace kv::reference
