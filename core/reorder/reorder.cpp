#include "reorder.h"

#include "checks.h"
#include "core/text/lineindex.h"
#include "core/text/localisation.h"
#include "core/userio/userio.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// A line of the result: a view into the model or the user's text, or a counterpart made of the
// other prefix and the rest of a model line.
struct Piece
{
    QStringView prefix;
    QStringView rest;
    qsizetype size() const { return prefix.size() + rest.size(); }
    QString text() const { return prefix.toString().append(rest); }
};

qint16 warnOnce(UserIO& io, const QString& message, const QString& explanation)
{
    return io.ask({message, explanation, Localisation::Btn_Ok(), {}, {}, IconNote});
}

void repairNonEmptyList(OffsetList& list, const QString& listName, UserIO& io)
{
    if (list.isEmpty())
        return;
    io.internalFault(u"RunSpack, It should be -1 :"_s + PlatformEol + listName + u".LastIndex = "_s
                     + QString::number(list.size() - 1));
    list.clear();
}

constexpr qsizetype NotInUser = -1;

} // namespace

std::optional<View> viewOfRow(qint64 row)
{
    if (row < 0 || row > qint64(View::After))
        return std::nullopt;
    return View(row);
}

QString& textOf(SceneryTexts& texts, View view)
{
    switch (view) {
    case View::Model:
        return texts.TextModel;
    case View::Before:
        return texts.TextSrcSpack;
    case View::After:
        break;
    }
    return texts.TextDestSpack;
}

OffsetList* coloursOf(SceneryTexts& texts, View view)
{
    switch (view) {
    case View::Model:
        return &texts.CoulModSpack;
    case View::Before:
        return nullptr;
    case View::After:
        break;
    }
    return &texts.CoulDestSpack;
}

FileStamp& stampOf(SceneryTexts& texts, View view)
{
    return view == View::Model ? texts.ModelStamp : texts.SourceStamp;
}

void InitVars(SceneryTexts& texts, bool clearModel, bool clearSource)
{
    if (clearModel) {
        texts.CoulModSpack.clear();
        texts.TextModel.clear();
        texts.ModelStamp = {};
    }
    if (clearSource) {
        texts.TextSrcSpack.clear();
        texts.SourceStamp = {};
    }
    texts.CoulDestSpack.clear();
    texts.TextDestSpack.clear();
}

namespace {

// The reordered lines, as pieces of the two texts, and whether they hold the user's lines.
struct Built
{
    bool modelRefused = false;
    std::vector<Piece> lines;
    bool sameLines = false;
};

// Everything up to the final comparison; the look-up structures die with it, before the folder
// check needs memory of its own.
Built build(SceneryTexts& texts, UserIO& io)
{
    Built built;
    QList<QStringView> M = lineViews(texts.TextModel);
    QList<QStringView> U = lineViews(texts.TextSrcSpack);
    dropTrailingEmpty(M);
    dropTrailingEmpty(U);
    const qsizetype k = M.size() - 1;
    const qsizetype j = U.size() - 1;

    repairNonEmptyList(texts.CoulModSpack, u"CoulModSpack"_s, io);

    const QString duplicateNames = TestModelScen(M);
    if (!duplicateNames.isEmpty()) {
        texts.TextDestSpack = ErrorMarker;
        io.notify(duplicateNames);
        built.modelRefused = true;
        return built;
    }

    const LineIndex user(U);
    // The result so far, and for each line its id in the user's lines (NotInUser when the user's
    // file has no such line).
    std::vector<Piece> R;
    std::vector<qsizetype> ids;
    R.reserve(size_t(std::max<qsizetype>(M.size(), U.size()) + 3));
    const QStringView header(TxtDebSpack);
    for (const QStringView line : header.tokenize(TxtEoF)) {
        R.push_back({line, {}});
        ids.push_back(user.find(line).first);
    }
    const qsizetype h = qsizetype(R.size());

    // Model pass. The keys are made first, so that each look-up can be fetched from memory ahead
    // of its turn: the user's lines come in another order, and every look-up lands somewhere new.
    std::vector<LineKey> modelKeys(size_t(std::max<qsizetype>(0, M.size())));
    for (qsizetype l = h; l <= k; ++l)
        modelKeys[size_t(l)] = LineKey::of(M.at(l));
    constexpr qsizetype Ahead = 8;
    qint64 modelOffset = 0;
    for (qsizetype l = 0; l <= k; ++l) {
        const QStringView line = M.at(l);
        const qint64 lineOffset = modelOffset;
        modelOffset += line.size() + LgTxtEoF;
        if (l < h)
            continue;
        if (l + Ahead <= k)
            user.prefetch(modelKeys[size_t(l + Ahead)]);
        if (line.isEmpty()) {
            R.push_back({});
            ids.push_back(user.find(QStringView()).first);
            continue;
        }
        const LineKey& key = modelKeys[size_t(l)];
        qint16 warn = 0;
        Piece chosen{line, {}};
        const auto [same, other] = user.findWithCounterpart(key);
        qsizetype c = same.first;
        if (same.count >= 2)
            warn = warnOnce(io, Localisation::Txt_ProbLignPresDxFois(), line.toString());
        if (key.prefix != EntryPrefix::None) {
            const LineKey counterpartKey = key.counterpart();
            const Piece cp{counterpartKey.prefixText(), counterpartKey.rest};
            if (other.count >= 2)
                warn = warnOnce(io, Localisation::Txt_ProbLignPresDxFois(), cp.text());
            if (c == -1) {
                chosen = cp;
                c = other.first;
            } else if (other.first >= 0) {
                warn = warnOnce(io, Localisation::Txt_ProbLignEquiv(),
                                line.toString() + PlatformEol + cp.text());
            }
        }
        if (warn != 0)
            continue;
        if (c == -1) {
            texts.CoulModSpack << lineOffset;
        } else {
            R.push_back(chosen);
            ids.push_back(c);
        }
    }

    std::vector<LineKey>().swap(modelKeys);

    repairNonEmptyList(texts.CoulDestSpack, u"CoulDestSpack"_s, io);

    // User pass: a line the result lacks takes its own line number while the result is long enough,
    // and goes to the end after that; insertions only happen at growing positions, so the final
    // result is a merge of the model pass with the placed lines.
    std::vector<bool> inResult(size_t(U.size()), false);
    for (const qsizetype id : ids) {
        if (id != NotInUser)
            inResult[size_t(id)] = true;
    }
    struct Placed
    {
        qsizetype position;
        qsizetype userIndex;
    };
    std::vector<Placed> placed;
    qsizetype m = qsizetype(R.size()) - 1;
    for (qsizetype idx = h; idx <= j; ++idx) {
        if (U.at(idx).isEmpty())
            continue;
        const qsizetype id = user.idOf(idx);
        if (inResult[size_t(id)])
            continue;
        inResult[size_t(id)] = true;
        placed.push_back({m < idx ? m + 1 : idx, idx});
        ++m;
    }

    std::vector<Piece> merged;
    std::vector<qsizetype> mergedIds;
    merged.reserve(R.size() + placed.size());
    mergedIds.reserve(R.size() + placed.size());
    size_t fromModel = 0;
    size_t fromUser = 0;
    while (fromModel < R.size() || fromUser < placed.size()) {
        if (fromUser < placed.size() && placed[fromUser].position == qsizetype(merged.size())) {
            merged.push_back({U.at(placed[fromUser].userIndex), {}});
            mergedIds.push_back(user.idOf(placed[fromUser].userIndex));
            ++fromUser;
        } else {
            merged.push_back(R[fromModel]);
            mergedIds.push_back(ids[fromModel]);
            ++fromModel;
        }
    }

    // The text, written in one buffer, and the offsets of the placed lines.
    qsizetype total = 0;
    for (const Piece& piece : merged)
        total += piece.size() + LgTxtEoF;
    QString dest(total, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(dest.data());
    const char16_t* const start = out;
    size_t nextPlaced = 0;
    texts.CoulDestSpack.reserve(qsizetype(placed.size()));
    for (qsizetype position = 0; position < qsizetype(merged.size()); ++position) {
        if (nextPlaced < placed.size() && placed[nextPlaced].position == position) {
            texts.CoulDestSpack << qint64(out - start);
            ++nextPlaced;
        }
        const Piece& piece = merged[size_t(position)];
        out = std::copy_n(piece.prefix.utf16(), piece.prefix.size(), out);
        out = std::copy_n(piece.rest.utf16(), piece.rest.size(), out);
        *out++ = TxtEoF.at(0).unicode();
    }
    texts.TextDestSpack = std::move(dest);

    // Final comparison: the result must hold the user's lines, as many times each, ignoring case.
    std::vector<qsizetype> resultCounts(size_t(U.size()), 0);
    bool same = true;
    for (const qsizetype id : mergedIds) {
        if (id == NotInUser) {
            same = false;
            break;
        }
        ++resultCounts[size_t(id)];
    }
    for (qsizetype i = 0; same && i < U.size(); ++i) {
        if (user.idOf(i) == i && resultCounts[size_t(i)] != user.countOf(i))
            same = false;
    }
    built.sameLines = same;
    built.lines = std::move(merged);
    return built;
}

} // namespace

// Every look-up goes through a hash of the user's lines; the user pass is a merge. The result,
// the colour lists and the dialogs are those of the step-by-step algorithm.
void CreerSpack(SceneryTexts& texts, const MaybeItem& folder, UserIO& io)
{
    const Built built = build(texts, io);
    if (built.modelRefused)
        return;
    if (!built.sameLines) {
        io.notify(Localisation::Txt_ProblemCompInitFinal());
        return;
    }
    if (!folder || !folder->canList())
        return;
    // The folder check reads the names in the order of the sorted result.
    QList<QStringView> sorted;
    sorted.reserve(qsizetype(built.lines.size()));
    QStringList joinedCounterparts;
    for (const Piece& piece : built.lines) {
        if (piece.rest.isEmpty()) {
            sorted << piece.prefix;
        } else {
            joinedCounterparts << piece.text();
            sorted << QStringView(joinedCounterparts.constLast());
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), lessIgnoringCase);
    const QString folderReport = TestFolderScen(sorted, folder);
    if (!folderReport.isEmpty())
        io.notify(folderReport);
}

} // namespace kv
