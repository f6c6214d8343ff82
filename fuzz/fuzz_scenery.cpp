// Bytes → read → header check → reorder (dialogs answered from the input) → checks. Asserts that
// nothing crashes, that every colour offset is a line start, that a run without dialogs keeps the
// user's non-blank lines, and, for small inputs, that the fast reordering equals the step-by-step
// one.
#include "core/reorder/reorder.h"
#include "core/text/scenerytext.h"
#include "fuzz/fuzzcheck.h"
#include "reference/reference_reorder.h"
#include "support/recorder.h"

#include <QCoreApplication>
#include <QHash>

#include <fuzzer/FuzzedDataProvider.h>

using namespace kv;

namespace {

// An offset equal to the text's length is refused, so an empty text must come with an empty list.
// In "ab\ncd" only 0 and 3 pass.
void checkOffsets(const QString& text, const OffsetList& offsets)
{
    for (const qint64 offset : offsets) {
        REQUIRE(offset >= 0 && offset < text.size());
        REQUIRE(offset == 0 || text.at(offset - 1) == u'\n');
    }
}

// Counts rather than a set, so that a line lost or doubled shows up. Case is folded: "A", "a" and
// an empty line give one entry with count 2.
QHash<QString, int> nonBlankLines(const QString& text)
{
    QHash<QString, int> counts;
    QStringList lines = splitLines(text);
    for (const QString& line : lines) {
        if (!line.isEmpty())
            ++counts[line.toCaseFolded()];
    }
    return counts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string modelBytes = input.ConsumeRandomLengthString(4096);
    const std::string userBytes = input.ConsumeRandomLengthString(4096);
    QList<qint16> answers;
    for (int i = 0; i < 8; ++i)
        answers << input.ConsumeIntegralInRange<qint16>(0, 3);

    SceneryTexts texts;
    // Bytes that strict decoding refuses become an empty text, which still goes through the header
    // check below.
    texts.TextModel =
        decodeUtf8Strict(QByteArrayView(modelBytes.data(), qsizetype(modelBytes.size())))
            .value_or(QString());
    texts.TextSrcSpack =
        decodeUtf8Strict(QByteArrayView(userBytes.data(), qsizetype(userBytes.size())))
            .value_or(QString());
    if (!checkSceneryText(texts.TextModel) || !checkSceneryText(texts.TextSrcSpack))
        return 0;

    // A copy, because `texts` must stay untouched for the reference run.
    SceneryTexts fast = texts;
    test::Recorder io;
    io.answers = answers;
    CreerSpack(fast, std::nullopt, io);
    if (isErrorText(fast.TextDestSpack))
        return 0;
    checkOffsets(fast.TextModel, fast.CoulModSpack);
    checkOffsets(fast.TextDestSpack, fast.CoulDestSpack);
    // Only the counts are compared, since reordering moves lines. A run that opened a dialog is
    // exempt: its answers may bear on the result.
    if (io.dialogs().isEmpty())
        REQUIRE(nonBlankLines(fast.TextSrcSpack) == nonBlankLines(fast.TextDestSpack));

    // Same texts and same eight answers as the fast run, so a difference can only come from the
    // reordering itself. Comparing the traces also catches a run that reaches the same text by
    // other exchanges with the recorder.
    SceneryTexts reference = texts;
    test::Recorder referenceIo;
    referenceIo.answers = answers;
    reference::CreerSpack(reference, std::nullopt, referenceIo);
    REQUIRE(reference.TextDestSpack == fast.TextDestSpack);
    REQUIRE(reference.CoulModSpack == fast.CoulModSpack);
    REQUIRE(reference.CoulDestSpack == fast.CoulDestSpack);
    REQUIRE(referenceIo.trace() == io.trace());
    return 0;
}
