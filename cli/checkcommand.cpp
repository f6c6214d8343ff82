/*
 * Checks the libraries used by an installation's packs and reports the findings as text or JSON,
 * beside those of an X-Plane log when one is given. The log is read first, then the installation
 * is scanned and its libraries checked; the log is then compared with both results. The report
 * goes through one OutputWriter, whose finish tells whether it was written, while warnings and
 * refusals go to the error stream. The exit code comes from the static findings alone.
 */
#include "checkcommand.h"

#include "cli/jsonwriter.h"
#include "cliio.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "inputs.h"
#include "scan/formats/xplanelog.h"
#include "scan/install/installscan.h"
#include "scan/libcheck/findings.h"
#include "scan/libcheck/libcheck.h"
#include "scan/libcheck/residue.h"

#include <QDir>
#include <QSet>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace kv::cli {
namespace {

// How many paths of one library family the text names before it only counts them.
constexpr qsizetype ExamplesPerFamily = 3;

// The log's findings, with whether the static check found each too.
struct LogFinding
{
    scan::XPlaneLog::Missing missing;
    bool foundStatically = false;
};

// The paths of all findings are gathered in a set first, so each path of the log costs one lookup
// however many packs there are. Paths must match exactly, and the result keeps the log's order.
QList<LogFinding> compareLog(const scan::XPlaneLog& log, const scan::LibraryCheck& check)
{
    QSet<QString> found;
    for (const scan::PackCheck& pack : check.packs) {
        for (const scan::Finding& finding : pack.findings)
            found.insert(check.pathOf(finding));
    }
    QList<LogFinding> result;
    for (const scan::XPlaneLog::Missing& missing : log.missing)
        result.append({missing, found.contains(missing.path)});
    return result;
}

// How many differences between the log's list and the file are named; the others are counted.
constexpr qsizetype MaxListDifferences = 200;

// Where the log's list of packages and the file differ: X-Plane or a plugin wrote the file since.
QStringList listDifferences(const scan::XPlaneLog& log, const scan::Install& install)
{
    QStringList notes;
    // A log without a list tells nothing; going on would report the file's packs as absent from
    // it.
    if (log.packages.isEmpty())
        return notes;
    QMap<QString, bool> inFile;
    for (const scan::InstalledPack& pack : install.packs) {
        // New packs are kept out of the map, so the last loop does not report them as missing from
        // the log.
        if (!pack.isNew)
            inFile.insert(pack.path, pack.enabled);
    }
    QSet<QString> inLog;
    // First direction: each package of the log, sought in the file. One found with another state
    // is noted once and not as missing.
    for (const scan::XPlaneLog::Package& package : log.packages) {
        inLog.insert(package.path);
        const auto it = inFile.constFind(package.path);
        if (it == inFile.constEnd())
            notes << filled(Localisation::Cli_JournalPasDansFichier(), {package.path});
        else if (*it != package.enabled)
            notes << filled(Localisation::Cli_JournalAutreEtat(), {package.path});
    }
    // Second direction: what the file has and the log lacks. The global airports entry is exempt
    // here only, so its absence from the log is no difference. The map gives these notes in the
    // order of their paths.
    for (auto it = inFile.cbegin(); it != inFile.cend(); ++it) {
        if (!inLog.contains(it.key()) && it.key() != scan::GlobalAirportsToken)
            notes << filled(Localisation::Cli_JournalPasDansJournal(), {it.key()});
    }
    // For 250 differences, 200 are kept and a last line counts the other 50, so at most 201 lines
    // come back.
    if (notes.size() > MaxListDifferences) {
        const qsizetype more = notes.size() - MaxListDifferences;
        notes.resize(MaxListDifferences);
        notes << filled(Localisation::Cli_JournalAutresDifferences(), {QString::number(more)});
    }
    return notes;
}

// The report's text, handed on in slices as it is made: the whole of it is never held.
class TextOut
{
public:
    explicit TextOut(OutputWriter& writer) : m_writer(writer) {}
    // Names read from packs and logs may hold controls: they never reach a terminal as such.
    TextOut& operator+=(const QString& text)
    {
        m_text += escapedControls(text, true);
        // The size is tested after the text is added, so the buffer can pass Slice by the length
        // of one piece; a piece is never split.
        if (m_text.size() >= Slice)
            flush();
        return *this;
    }
    // Whoever fills a TextOut must call this at the end: nothing else sends on a last part shorter
    // than Slice.
    void flush()
    {
        m_writer.write(QStringView(m_text));
        m_text.resize(0); // keeps its capacity, unlike clear()
    }

private:
    static constexpr qsizetype Slice = 1 << 15;
    // A reference, so the writer must outlive this object.
    OutputWriter& m_writer;
    QString m_text;
};

// Packs come first, then unused libraries, the log and the summary. The sections for libraries and
// for the log print their heading only when they have something below it.
void writeText(TextOut& text, const scan::LibraryCheck& check, const QList<LogFinding>& logFindings,
               const QStringList& logNotes, qsizetype packs)
{
    for (const scan::PackCheck& pack : check.packs) {
        text += pack.line + u'\n';
        // Only the paths shown are kept; the others are counted.
        for (const scan::FindingGroup& group :
             scan::groupedFindings(check, pack, ExamplesPerFamily)) {
            // The count covers the whole group, while the examples stop at ExamplesPerFamily: a
            // group of 40 paths shows up to 3 of them and the number 40.
            text += u"  "_s
                    + filled(Localisation::Cli_CheckGroupe(),
                             {group.action(), scan::refStatusName(group.status),
                              QString::number(group.count), group.examples(ExamplesPerFamily)})
                    + u'\n';
            if (!group.entry.isEmpty())
                text += u"      "_s + filled(Localisation::Cli_CheckPar(), {group.entry}) + u'\n';
        }
    }
    if (!check.unusedLibraries.isEmpty()) {
        text += Localisation::Cli_CheckInutilisees() + u'\n';
        for (const QString& line : check.unusedLibraries)
            text += u"  "_s + line + u'\n';
    }
    if (!logFindings.isEmpty() || !logNotes.isEmpty()) {
        text += Localisation::Cli_CheckJournal() + u'\n';
        // The wording tells the two cases apart: a path the static check found as well, or one
        // that only the log reports.
        for (const LogFinding& f : logFindings)
            text += u"  "_s
                    + filled(f.foundStatically ? Localisation::Cli_JournalAussiTrouve()
                                               : Localisation::Cli_JournalSeulement(),
                             {f.missing.path, f.missing.package})
                    + u'\n';
        for (const QString& note : logNotes)
            text += u"  "_s + note + u'\n';
    }
    text += scan::checkSummary(check, packs) + u'\n';
    text.flush();
}

// Finding after finding, as QJsonDocument would lay out the tree: each object's keys sorted.
void writeJson(JsonWriter& json, const scan::LibraryCheck& check,
               const QList<LogFinding>& logFindings, const QStringList& warnings)
{
    // The order of these calls is the order of the keys, so a new key has to be inserted at its
    // alphabetical place, in the inner objects as well.
    json.beginObject();
    json.key(u"log");
    json.beginArray();
    // Without a log the list is empty and the key is still written, so a reader finds the same
    // keys in both cases.
    for (const LogFinding& f : logFindings) {
        json.beginObject();
        json.member(u"found_statically", f.foundStatically);
        json.member(u"package", f.missing.package);
        json.member(u"path", f.missing.path);
        json.endObject();
    }
    json.endArray();
    json.key(u"packs");
    json.beginArray();
    for (const scan::PackCheck& pack : check.packs) {
        json.beginObject();
        json.key(u"findings");
        json.beginArray();
        for (const scan::Finding& f : pack.findings) {
            // Worked out once, as both the library's group and the path member need it.
            const QString path = check.pathOf(f);
            json.beginObject();
            json.member(u"by", check.byOf(f));
            json.member(u"dsf", pack.dsfOf(f));
            json.member(u"kind", scan::refKindKey(f.kind));
            json.member(u"library", scan::groupOf(check, pack, f, path).library);
            json.member(u"on_disk", pack.onDiskOf(f));
            json.member(u"path", path);
            json.member(u"scope", scan::scopeKey(f.scope));
            json.member(u"status", scan::refStatusKey(f.status));
            json.endObject();
        }
        json.endArray();
        json.member(u"line", pack.line);
        json.endObject();
    }
    json.endArray();
    json.key(u"unused_libraries");
    json.strings(check.unusedLibraries);
    json.key(u"warnings");
    json.strings(warnings);
    json.endObject();
}

} // namespace

int runCheck(const CommandOptions& options, QIODevice& out, QTextStream& err)
{
    const std::optional<QString> iniPath = sceneryIniPath(options.ini, err);
    if (!iniPath)
        return ExitFailed;
    // A log given that says nothing is an error, said before the packs are read.
    std::optional<scan::XPlaneLog> log;
    if (!options.log.isEmpty()) {
        const QString logPath = absolutePathText(options.log);
        log = scan::readXPlaneLog(logPath);
        // Two refusals: a file that was opened but is no X-Plane log gets a message with its path,
        // and one that could not be opened gives the reader's first note. value(0) yields an empty
        // text if there is none.
        if (!log->opened || !log->isLog) {
            err << (log->opened ? filled(Localisation::Cli_JournalPasXPlane(),
                                         {QDir::toNativeSeparators(logPath)})
                                : log->notes.value(0))
                << '\n';
            err.flush();
            return ExitFailed;
        }
    }
    const scan::InstallScan scanned =
        scan::scanInstall({*iniPath, dataFolder(err), {}, {}, scan::residueKeeper()});
    // Without an installation there is nothing to check; the scan supplies the refusal, with the
    // text given here passed to it.
    if (!scanned.install) {
        err << scanned.refusal(Localisation::Cli_CheckIlisible()) << '\n';
        err.flush();
        return ExitFailed;
    }
    const std::optional<scan::LibraryCheck> check = scan::checkLibraries(*scanned.install, {});
    if (!check)
        return ExitFailed;
    QList<LogFinding> logFindings;
    QStringList logNotes;
    // The log is compared only now because it needs both results: the findings for its missing
    // files, the installation for its package list.
    if (log) {
        logFindings = compareLog(*log, *check);
        logNotes = log->notes + listDifferences(*log, *scanned.install);
    }
    // The JSON report carries all the warnings in one list, the log's notes among them.
    const QStringList warnings = scanned.install->warnings + check->warnings + logNotes;

    OutputWriter writer(out);
    if (options.json) {
        JsonWriter json([&writer](const QByteArray& bytes) { writer.write(bytes); });
        writeJson(json, *check, logFindings, warnings);
    } else {
        TextOut text(writer);
        writeText(text, *check, logFindings, logNotes, scanned.install->packs.size());
        // The log's notes are left out here because writeText has already put them in the report;
        // they would otherwise appear twice. The rest go to the error stream, with control
        // characters escaped.
        for (const QString& warning : scanned.install->warnings + check->warnings)
            err << escapedControls(warning) << '\n';
    }
    // A report that could not be written fails the command, whatever the check found.
    if (!writer.finish(err))
        return ExitFailed;
    err.flush();
    // One blocking finding in one pack is enough. What only the log reports, and the warnings,
    // leave the code at ExitClean.
    const bool blocked = std::any_of(check->packs.begin(), check->packs.end(), [](const auto& p) {
        return std::any_of(p.findings.begin(), p.findings.end(),
                           [](const scan::Finding& f) { return scan::blocks(f.status); });
    });
    return blocked ? ExitWithDialogs : ExitClean;
}

} // namespace kv::cli
