// Any bytes as a preferences file: read leniently, written back, read again to the same settings.
// Then settings of any content, tables included, written and read back: each cell comes back on
// one line in its own column, and no value can start another key.
#include "core/files/prefsformat.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"
#include "fuzz/fuzzcheck.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace kv;

namespace {

QString anyText(FuzzedDataProvider& input)
{
    const std::string bytes = input.ConsumeRandomLengthString(64);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The file as the program reads it back: any line ending ends a line.
QStringList fileLines(const QString& text)
{
    return normaliseLineEndings(text).split(TxtEoF);
}

void roundTripOfAnyFile(const QString& text)
{
    const prefs::Read read = prefs::read(fileLines(text));
    const QString written = prefs::write(read.settings, QStringLiteral("\n"));
    const prefs::Read again = prefs::read(fileLines(written));
    REQUIRE(prefs::write(again.settings, QStringLiteral("\n")) == written);
    REQUIRE(again.sourceModelOutOfRange == 0);
}

void roundTripOfAnySettings(FuzzedDataProvider& input)
{
    prefs::Settings settings;
    settings.sourceFilePath = anyText(input);
    settings.sourceUrl = anyText(input);
    settings.archiveFolderPath = anyText(input);
    settings.sceneryPackPath = anyText(input);
    settings.pathSpecA = anyText(input);
    for (QStringList* column :
         {&settings.tabSpecA.org, &settings.tabSpecA.dest1, &settings.tabSpecA.dest2}) {
        const int rows = input.ConsumeIntegralInRange(0, 6);
        for (int r = 0; r < rows; ++r)
            *column << anyText(input);
    }
    const QString eol = input.ConsumeBool() ? QStringLiteral("\r\n") : QStringLiteral("\n");

    const prefs::Read read = prefs::read(fileLines(prefs::write(settings, eol)));

    const auto expectedColumn = [](const QStringList& cells) {
        QStringList expected;
        for (const QString& cell : cells)
            expected << oneLine(cell);
        // No cell at all is written as one empty cell.
        return expected.isEmpty() ? QStringList{QString()} : expected;
    };
    REQUIRE(read.settings.tabSpecA.org == expectedColumn(settings.tabSpecA.org));
    REQUIRE(read.settings.tabSpecA.dest1 == expectedColumn(settings.tabSpecA.dest1));
    REQUIRE(read.settings.tabSpecA.dest2 == expectedColumn(settings.tabSpecA.dest2));
    // What no value wrote stays as it was.
    REQUIRE(read.settings.window == settings.window);
    REQUIRE(read.settings.wspecAheight == settings.wspecAheight);
    REQUIRE(read.settings.sourceModel == settings.sourceModel);
    REQUIRE(read.settings.archiveOldFile == settings.archiveOldFile);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string file = input.ConsumeRandomLengthString(4096);
    roundTripOfAnyFile(decodeUtf8Text(QByteArray(file.data(), qsizetype(file.size()))));
    roundTripOfAnySettings(input);
    return 0;
}
