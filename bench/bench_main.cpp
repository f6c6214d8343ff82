// Prints, as "name: value" lines:
//   reorder_speedup_vs_reference_10k  step-by-step time over fast time, 10,000 entries
//   reorder_over_floor_100k           fast time over splitting, folding and hashing the lines once
//                                     the plain way (a folded copy, Qt's keyed hash)
//   reorder_over_own_hash_100k        fast time over splitting and hashing the lines with the
//                                     program's own one-pass hash
//   display_over_plaintext_20k        AffArea over setPlainText of the same 20,000-line text
//   cli_peak_rss_over_input_100k      peak memory of kestrolvandium-cli reorder over its input size
//   reorder_crafted_over_random_128k  reordering 131,072 names made to collide in an unkeyed hash
//                                     over as many random names
//   speca_10mb_1000rows_over_one_pass "Spécial A" processing of a 10 MB text with 1,000 rows over
//                                     one case-insensitive pass of every row's original over it
//   speca_10mb_1000rows_seconds       the processing's own time
//   propose_over_full_decode          "Proposer un modèle" on a synthetic install of 500 packs and
//                                     5,000 DSF files, first scan, over reading every DSF whole and
//                                     decompressing the 7-Zip ones whole
//   propose_cached_over_walk          a second scan, with the cache, over listing every file
//   propose_7zip_bytes_decoded_max    the most bytes decompressed of one 7-Zip DSF
//   check_cached_over_find            kestrolvandium-cli check, cache warm, over find on the packs
//   check_toggle_over_find            the same just after one entry was switched off
//   check_first_over_defn_read        the check with no cache over reading every DSF to DEFN's end
//   check_json_rss_over_text          peak memory of check --json over check's text
//   check_growth_500_to_2000_time     the first check of 2,000 packs over that of 500 (and _rss)
//   install_plan_over_bsdtar          install --dry-run of a 2 GB zip over bsdtar -xf of it
//   install_unpack_speed_over_bsdtar  bsdtar's unpack time over the install's
//   install_rss_2g_over_500m          peak memory of install on 2 GB over that on 0.5 GB
// and others, each only when the benchmarks it is made of ran.
#include "bench_check.h"
#include "bench_install.h"
#include "bench_map.h"
#include "bench_scan.h"
#include "core/reorder/reorder.h"
#include "core/replace/multisearch.h"
#include "core/replace/replace.h"
#include "core/text/lineindex.h"
#include "core/text/scenerytext.h"
#include "inputs.h"
#include "mainwindow/winmain.h"
#include "reference/reference_reorder.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"
#include "utilities/programstate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Answers nothing, shows nothing: the figures are for the work, not for dialogs.
class QuietIO final : public GuiDialogs
{
public:
    qint16 MyDialogBox(const MessageBoxRequest&) override { return DialogAction; }
    void beep() override {}
    void internalError(const QString&) override {}
    void playSound(Sound, bool) override {}
    MaybeItem MyDialogLoad(const MaybeItem&, const QString&, const QString&, QWidget*) override
    {
        return {};
    }
    MaybeItem MyDialogFolder(const MaybeItem&, const QString&, QWidget*) override { return {}; }
    MaybeItem MyDialogSave(const FolderItem&, const QString&, const QString&, QWidget*) override
    {
        return {};
    }
};

const bench::Pair& pair10k()
{
    static const bench::Pair pair = bench::makePair(10'000, 1);
    return pair;
}
const bench::Pair& pair100k()
{
    static const bench::Pair pair = bench::makePair(100'000, 2);
    return pair;
}

// The last result of each reordering, to check that the fast one gives the reference's.
std::map<std::string, SceneryTexts>& lastResults()
{
    static std::map<std::string, SceneryTexts> results;
    return results;
}

template <typename Reorder>
void runReorder(benchmark::State& state, const std::string& name, const bench::Pair& pair,
                Reorder reorder)
{
    QuietIO io;
    SceneryTexts texts;
    for (auto _ : state) {
        texts = SceneryTexts();
        texts.TextModel = pair.model;
        texts.TextSrcSpack = pair.user;
        reorder(texts, std::nullopt, io);
        benchmark::DoNotOptimize(texts.TextDestSpack.size());
    }
    lastResults()[name] = texts;
}

void BM_reference_10k(benchmark::State& state)
{
    runReorder(
        state, "reference_10k", pair10k(),
        [](SceneryTexts& t, const MaybeItem& f, UserIO& io) { reference::CreerSpack(t, f, io); });
}
void BM_fast_10k(benchmark::State& state)
{
    runReorder(state, "fast_10k", pair10k(),
               [](SceneryTexts& t, const MaybeItem& f, UserIO& io) { CreerSpack(t, f, io); });
}
void BM_crafted_128k(benchmark::State& state)
{
    static const bench::Pair pair = bench::namesPair(bench::folderNames(1 << 17, true, 5), 6);
    runReorder(state, "crafted_128k", pair,
               [](SceneryTexts& t, const MaybeItem& f, UserIO& io) { CreerSpack(t, f, io); });
}
void BM_random_128k(benchmark::State& state)
{
    static const bench::Pair pair = bench::namesPair(bench::folderNames(1 << 17, false, 5), 6);
    runReorder(state, "random_128k", pair,
               [](SceneryTexts& t, const MaybeItem& f, UserIO& io) { CreerSpack(t, f, io); });
}
void BM_fast_100k(benchmark::State& state)
{
    runReorder(state, "fast_100k", pair100k(),
               [](SceneryTexts& t, const MaybeItem& f, UserIO& io) { CreerSpack(t, f, io); });
}

// The yardstick: what any reordering must do, done the plain way with Qt's own keyed hash: split
// both texts into lines, fold each line into a buffer and hash the folded copy. It is fixed here
// rather than calling the program's hash, so that a quicker hash counts as a quicker reordering.
size_t yardstickHash(QStringView line)
{
    constexpr qsizetype OnStack = 256;
    char16_t buffer[OnStack];
    std::vector<char16_t> large;
    char16_t* folded = buffer;
    if (line.size() > OnStack) {
        large.resize(size_t(line.size()));
        folded = large.data();
    }
    foldCase(line, folded);
    return qHashBits(folded, size_t(line.size()) * sizeof(char16_t), QHashSeed::globalSeed());
}

void BM_floor_100k(benchmark::State& state)
{
    const bench::Pair& pair = pair100k();
    for (auto _ : state) {
        size_t sum = 0;
        for (const QString* text : {&pair.model, &pair.user}) {
            const QList<QStringView> lines = lineViews(*text);
            for (const QStringView line : lines)
                sum += yardstickHash(line);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The same with the program's own hash, for comparison.
void BM_hashonly_100k(benchmark::State& state)
{
    const bench::Pair& pair = pair100k();
    for (auto _ : state) {
        quint64 sum = 0;
        for (const QString* text : {&pair.model, &pair.user}) {
            const QList<QStringView> lines = lineViews(*text);
            for (const QStringView line : lines)
                sum += foldedHash(line);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// About 10 MB of text in lines of words of mixed case, and a table of 1,000 rows: most originals
// are words of the text, some are not, and the outputs are other words. Seeded.
struct SpecAInput
{
    QString text;
    ReplacementTable table{{u"source.txt"_s}, {u"one.txt"_s}, {u"two.txt"_s}};
};

const SpecAInput& specAInput()
{
    static const SpecAInput input = [] {
        std::mt19937 random(11);
        const auto word = [&] {
            QString w;
            const int length = 3 + int(random() % 8);
            for (int i = 0; i < length; ++i) {
                const char16_t letter = char16_t(u'a' + random() % 26);
                w += QChar(random() % 5 == 0 ? QChar::toUpper(letter) : letter);
            }
            return w;
        };
        QStringList vocabulary;
        for (int i = 0; i < 5000; ++i)
            vocabulary << word();
        SpecAInput in;
        in.text.reserve(10'500'000);
        while (in.text.size() < 10'000'000) {
            for (int i = 0; i < 12; ++i)
                in.text += vocabulary.at(qsizetype(random() % vocabulary.size())) + u' ';
            in.text += u'\n';
        }
        for (int r = 0; r < 1000; ++r) {
            in.table.org << (r % 10 < 7 ? vocabulary.at(qsizetype(random() % vocabulary.size()))
                                        : word() + u'#');
            in.table.dest1 << word();
            in.table.dest2 << word();
        }
        return in;
    }();
    return input;
}

void BM_speca_10mb_1000rows(benchmark::State& state)
{
    const SpecAInput& in = specAInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(replace::applyTable(in.text, in.table, u"\n"_s));
}

// The least any processing must do: one pass over the text that finds every row's original,
// whatever its case, wherever it is.
void BM_speca_one_pass(benchmark::State& state)
{
    const SpecAInput& in = specAInput();
    QStringList needles;
    for (qsizetype i = 1; i < in.table.org.size(); ++i)
        needles << foldedCase(in.table.org.at(i));
    for (auto _ : state) {
        const QString text = foldedCase(in.text);
        const MultiSearch search(needles);
        qint64 found = 0;
        search.find(text, 0, text.size(), [&](int, qsizetype) { ++found; });
        benchmark::DoNotOptimize(found);
    }
}

struct Display
{
    QuietIO io;
    IdleFlag idle;
    ProgramState state;
    WinMain window{WindowContext{io, QtDesktop::instance(), idle, state}};
    QPlainTextEdit* area = window.findChild<QPlainTextEdit*>(u"TextAreaAff"_s);
    SceneryTexts texts;

    Display()
    {
        window.resize(1000, 800);
        window.show();
        SceneryTexts run;
        const bench::Pair pair = bench::makePair(20'000, 3);
        run.TextModel = pair.model;
        run.TextSrcSpack = pair.user;
        CreerSpack(run, std::nullopt, io);
        texts = run;
    }
    // Until the text is laid out and painted.
    void settle()
    {
        area->document()->documentLayout()->documentSize();
        area->viewport()->repaint();
        QCoreApplication::processEvents();
    }
};

// Made on first use and gone before the application object is.
std::unique_ptr<Display> displayInstance;
Display& display()
{
    if (!displayInstance)
        displayInstance = std::make_unique<Display>();
    return *displayInstance;
}

void BM_setPlainText_20k(benchmark::State& state)
{
    Display& d = display();
    for (auto _ : state) {
        d.area->setPlainText(d.texts.TextDestSpack);
        d.settle();
    }
}
void BM_AffArea_20k(benchmark::State& state)
{
    Display& d = display();
    d.window.texts = d.texts;
    for (auto _ : state) {
        d.window.AffArea();
        d.settle();
    }
}

// Keeps each benchmark's time per iteration, by name.
class Collector final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // A failed run measured nothing: its figures are not printed.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // The quickest repetition: the others also measured the machine's other work.
            const std::string name = run.run_name.function_name;
            const double time =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (!seconds.count(name) || time < seconds[name])
                seconds[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

// Writes the 100,000-entry pair as dir/model.ini and dir/Custom Scenery/scenery_packs.ini.
qint64 writePair(const QString& dir)
{
    const bench::Pair& pair = pair100k();
    QDir(dir).mkpath(u"Custom Scenery"_s);
    qint64 inputBytes = 0;
    for (const auto& [path, text] :
         {std::pair{dir + u"/model.ini"_s, &pair.model},
          std::pair{dir + u"/Custom Scenery/scenery_packs.ini"_s, &pair.user}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        inputBytes += file.write(text->toUtf8());
    }
    return inputBytes;
}

double cliPeakRssOverInput()
{
    QTemporaryDir dir;
    const qint64 inputBytes = writePair(dir.path());
    const QString model = dir.filePath(u"model.ini"_s);
    const QString ini = dir.filePath(u"Custom Scenery/scenery_packs.ini"_s);
    const double peakKiB = bench::cliPeakKiB({u"reorder"_s, u"--model"_s, model, u"--ini"_s, ini});
    return peakKiB * 1024.0 / double(inputBytes);
}

} // namespace

// Side by side, each figure's pair one after the other, repeated to see through the noise of a
// shared machine.
BENCHMARK(BM_crafted_128k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_random_128k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_fast_100k)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_floor_100k)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_hashonly_100k)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_setPlainText_20k)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_AffArea_20k)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_fast_10k)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_speca_10mb_1000rows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_speca_one_pass)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_reference_10k)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // --write-inputs DIR: only write the 100,000-entry pair there (for profiling by hand).
    if (argc == 3 && qstrcmp(argv[1], "--write-inputs") == 0)
        return writePair(QString::fromLocal8Bit(argv[2])) > 0 ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    const auto ran = [&](const char* name) { return collector.seconds.count(name) > 0; };
    const auto time = [&](const char* name) { return ran(name) ? collector.seconds[name] : 0.0; };
    // A figure is printed only when every benchmark it divides ran.
    const auto ratio = [&](const char* figure, int digits, const char* top, const char* bottom) {
        if (ran(top) && ran(bottom))
            std::printf("%s: %.*f\n", figure, digits, time(top) / time(bottom));
    };
    std::printf("\n");
    ratio("reorder_speedup_vs_reference_10k", 1, "BM_reference_10k", "BM_fast_10k");
    ratio("reorder_over_floor_100k", 2, "BM_fast_100k", "BM_floor_100k");
    ratio("reorder_over_own_hash_100k", 2, "BM_fast_100k", "BM_hashonly_100k");
    ratio("display_over_plaintext_20k", 2, "BM_AffArea_20k", "BM_setPlainText_20k");
    // Of the input the 100,000-entry reordering runs on.
    if (ran("BM_fast_100k"))
        std::printf("cli_peak_rss_over_input_100k: %.2f\n", cliPeakRssOverInput());
    ratio("reorder_crafted_over_random_128k", 2, "BM_crafted_128k", "BM_random_128k");
    ratio("speca_10mb_1000rows_over_one_pass", 2, "BM_speca_10mb_1000rows", "BM_speca_one_pass");
    if (ran("BM_speca_10mb_1000rows"))
        std::printf("speca_10mb_1000rows_seconds: %.2f\n", time("BM_speca_10mb_1000rows"));
    bench::printScanFigures(time, ran);
    bench::printCheckFigures();
    bench::printInstallFigures();
    bench::printMapFigures(time, ran);
    const auto& results = lastResults();
    const auto reference = results.find("reference_10k");
    const auto fast = results.find("fast_10k");
    if (reference != results.end() && fast != results.end()) {
        const bool identical = reference->second.TextDestSpack == fast->second.TextDestSpack
                               && reference->second.CoulModSpack == fast->second.CoulModSpack
                               && reference->second.CoulDestSpack == fast->second.CoulDestSpack;
        std::printf("reorder_results_identical_10k: %d\n", identical ? 1 : 0);
    }
    std::fflush(stdout);
    displayInstance.reset();
    benchmark::Shutdown();
    return 0;
}
