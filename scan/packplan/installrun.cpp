/*
 * Carries out an install plan pack by pack, so that a pack ends up in place whole or not at all,
 * and gives back the scenery text that matches the result. For an update, the old folder is moved
 * out first, then the new one is unpacked or copied, and a failure moves the old one back. One
 * progress callback runs through every pack; its answer to stop ends the loop and undoes the packs
 * already finished. Errors are passed along as ready-made messages, an empty string meaning
 * success.
 */
#include "installrun.h"

#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"
#include "scan/packinstall/memberpath.h"
#include "scan/packinstall/unpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace kv {

namespace {

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

// On Windows a path built from a narrow string would go through the system code page and lose
// characters, hence the wide string; elsewhere the bytes are those Qt itself uses for file names.
fs::path pathOf(const QString& path)
{
#ifdef _WIN32
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Moves a whole folder: renamed on the same disk, else copied, the original removed only once the
// copy is whole.
QString moveFolder(const QString& from, const QString& to)
{
    const QString failed = FillPlaceholders(Localisation::Inst_DeplacementImpossible(),
                                            {nativePath(from), nativePath(to)});
    // Neither the rename nor the copy creates missing parents of the target, such as an archive
    // folder used for the first time.
    if (!QDir().mkpath(QFileInfo(to).path()))
        return failed;
    std::error_code error;
    fs::rename(pathOf(from), pathOf(to), error);
    if (!error)
        return {};
    // Only a move between two disks falls back to copying. Another failure, such as a denied
    // permission, returns here with the original untouched.
    if (error != std::errc::cross_device_link)
        return failed;
    fs::copy(pathOf(from), pathOf(to),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        // The cleanup has its own error code because its result changes nothing: the move has
        // failed and the original is still complete.
        std::error_code ignored;
        fs::remove_all(pathOf(to), ignored);
        return failed;
    }
    fs::remove_all(pathOf(from), error);
    return error ? failed : QString();
}

// Copies one file by blocks, each counted.
QString copyFile(const QString& from, const QString& to, qint64& written, qint64 bound,
                 const std::function<bool(qint64, qint64)>& progress)
{
    // `written` runs on across all the files of a pack and `bound` is the pack's planned total, so
    // the limit applies to the pack and not to one file. NewOnly makes the open fail on an
    // existing file rather than overwrite it.
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly))
        return FillPlaceholders(Localisation::Inst_LectureImpossible(), {nativePath(from)});
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return cannotWriteText(to);
    // Blocks of 1 MiB, so a cancel takes effect within one block: a file of 2,500,000 bytes is
    // read as 1,048,576 twice, then 402,848, and progress is told three times.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 size = in.read(block.data(), block.size());
        if (size < 0)
            return FillPlaceholders(Localisation::Inst_LectureImpossible(), {nativePath(from)});
        // End of file. QFile buffers its writes, so a full disk may show only at this flush; an
        // empty file comes straight here and is still created.
        if (size == 0)
            return out.flush() ? QString() : cannotWriteText(to);
        written += size;
        // A file that grows while it is copied stops the copy at what was planned.
        if (written > bound)
            return Localisation::Inst_TailleMentie();
        if (out.write(block.constData(), size) != size)
            return cannotWriteText(to);
        if (progress && progress(written, bound))
            return Localisation::Inst_Annulee();
    }
}

// A pack given as a folder, copied as unpackPack unpacks one: into a hidden folder beside, renamed
// into place once whole. Links are made again as they are (the plan refused those leaving the
// pack); anything else but files and folders is refused.
UnpackResult copyPack(const IncomingPack& pack, const QString& customScenery, const QString& name,
                      const std::function<bool(qint64, qint64)>& progress)
{
    UnpackResult result;
    const QString source = pack.readFrom;
    const QString finalPath = QDir(customScenery).filePath(name);
    // exists() follows links and is false for a broken one, so isSymLink() is needed to see that
    // the name is taken.
    if (QFileInfo(finalPath).exists() || QFileInfo(finalPath).isSymLink()) {
        result.error = FillPlaceholders(Localisation::Inst_DejaLa(), {name});
        return result;
    }
    if (QString why = noRoomFor(customScenery, pack.bytes); !why.isEmpty()) {
        result.error = why;
        return result;
    }
    UnfinishedFolder into(customScenery, QLatin1String(UnfinishedPrefix), name);
    if (!into.isValid()) {
        result.error = cannotWriteText(customScenery);
        return result;
    }
    const fs::path root = pathOf(source);
    std::error_code error;
    qint64 written = 0;
    // A folder comes before its contents, so it exists by the time its files are copied. Linked
    // folders are not entered, and increment(error) reports a failure through `error` instead of
    // throwing.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, error), end;
         !error && it != end; it.increment(error)) {
        const fs::path relative = it->path().lexically_relative(root);
#ifdef _WIN32
        const QString to = into.path() + u'/' + QString::fromStdWString(relative.generic_wstring());
        const QString from = QString::fromStdWString(it->path().wstring());
#else
        const QString to =
            into.path() + u'/' + QFile::decodeName(relative.generic_string().c_str());
        const QString from = QFile::decodeName(it->path().c_str());
#endif
        // symlink_status looks at the link itself; status would follow it and report the type of
        // its target.
        const fs::file_status status = it->symlink_status(error);
        if (error)
            break;
        QString why;
        switch (status.type()) {
        case fs::file_type::directory:
            why = QDir().mkpath(to) ? QString() : cannotWriteText(to);
            break;
        case fs::file_type::regular:
            why = copyFile(from, to, written, pack.bytes, progress);
            break;
        case fs::file_type::symlink:
            fs::create_symlink(fs::read_symlink(it->path(), error), pathOf(to), error);
            why = error ? cannotWriteText(to) : QString();
            break;
        default:
            why =
                FillPlaceholders(Localisation::Inst_MembreRefuse(),
                                 {nativePath(from), memberRefusalText(MemberRefusal::SpecialFile)});
        }
        if (!why.isEmpty()) {
            result.error = why;
            return result;
        }
    }
    // Reached when the walk itself failed, which also ends the loop; without this test a partly
    // read folder would be put in place as if whole.
    if (error) {
        result.error =
            FillPlaceholders(Localisation::Inst_DossierIllisible(),
                             {nativePath(source), QString::fromStdString(error.message())});
        return result;
    }
    if (!into.putInPlace(finalPath)) {
        result.error = cannotWriteText(finalPath);
        return result;
    }
    result.ok = true;
    result.bytes = written;
    return result;
}

// The text without the first line that is `line`.
QString withoutLine(const QString& text, const QString& line)
{
    // At most one line goes: a duplicate further down stays, and without a match no line is
    // removed.
    QStringList lines = splitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (sameLine(lines.at(i), line)) {
            lines.removeAt(i);
            break;
        }
    }
    return joinLines(lines);
}

} // namespace

qsizetype InstallRun::installed() const
{
    return std::count_if(outcomes.begin(), outcomes.end(),
                         [](const PackOutcome& outcome) { return outcome.ok; });
}

// A pack the plan skips has neither `ok` nor an error, so it is in neither count: three packs with
// one skipped and one failed give 1 installed and 1 failed.
qsizetype InstallRun::failed() const
{
    return std::count_if(outcomes.begin(), outcomes.end(),
                         [](const PackOutcome& outcome) { return !outcome.error.isEmpty(); });
}

QString replacedPacksFolder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(u"Packs remplacés"_s);
}

QString replacedFolderName(const QString& folder, const QString& name, const QDateTime& when)
{
    // The doubled quotes in the format stand for one literal quote, used between hours, minutes
    // and seconds because Windows forbids a colon in file names.
    const QString base =
        QDir(folder).filePath(name + u' ' + when.toString(u"yyyy-MM-dd HH''mm''ss"_s));
    QString path = base;
    // arg() applies to the suffix alone, so a "%1" in a pack's name is left as it is. If the base
    // name and its " (2)" are both taken, the result ends in " (3)".
    for (int n = 2; QFileInfo(path).exists() || QFileInfo(path).isSymLink(); ++n)
        path = base + u" (%1)"_s.arg(n);
    return path;
}

InstallRun runInstall(const InstallPlan& plan, const InstallRunInput& input)
{
    InstallRun run;
    run.outcomes.resize(plan.packs.size());
    run.text = plan.newText;
    qint64 total = 0;
    for (const PlannedPack& pack : plan.packs) {
        if (pack.installed)
            total += pack.incoming.bytes;
    }
    qint64 base = 0;
    bool stop = false;
    // Once `stop` is true it stays so and the caller is not asked again. `base` is the planned
    // size of the packs finished: with packs of 100 and 50 bytes, 30 bytes into the second are
    // reported as 130 of 150.
    const auto progress = [&](qint64 written, qint64) {
        stop = stop || (input.progress && input.progress(base + written, total));
        return stop;
    };
    QList<qsizetype> done;
    for (qsizetype i = 0; i < plan.packs.size() && !stop; ++i) {
        const PlannedPack& pack = plan.packs.at(i);
        if (!pack.installed)
            continue;
        PackOutcome& outcome = run.outcomes[i];
        // The old folder has to leave before the new pack is written, as copyPack refuses a name
        // that is already present.
        if (!pack.replaced.isEmpty()) {
            // Without the data folder there is nowhere to keep the old one: it is not replaced.
            if (input.replacedPacks.isEmpty() || !QDir::isAbsolutePath(input.replacedPacks)) {
                outcome.error = FillPlaceholders(Localisation::Inst_PasDeRangement(),
                                                 {nativePath(pack.replaced)});
                continue;
            }
            const QString archived = replacedFolderName(input.replacedPacks, pack.name, input.when);
            if (QString why = moveFolder(pack.replaced, archived); !why.isEmpty()) {
                outcome.error = why;
                continue;
            }
            outcome.archivedAs = archived;
        }
        // A copy, since its source may have to change: with "/S/Foo" moved to "/A/Foo 1", a pack
        // read from "/S/Foo/Foo" is now at "/A/Foo 1/Foo". The slash in the prefix test keeps
        // "/S/Foo2" from matching.
        IncomingPack from = pack.incoming;
        // A pack one folder too deep is copied up from where its old folder went.
        if (!outcome.archivedAs.isEmpty() && !from.fromArchive
            && from.readFrom.startsWith(pack.replaced + u'/'))
            from.readFrom = outcome.archivedAs + from.readFrom.mid(pack.replaced.size());
        const UnpackResult result =
            from.fromArchive ? unpackPack(
                {from.source, from.packRoot, plan.customScenery, pack.name, progress, from.listed})
                             : copyPack(from, plan.customScenery, pack.name, progress);
        if (!result.ok) {
            outcome.error = result.error;
            // `archivedAs` is cleared only if the old folder is back; otherwise it still tells the
            // caller where that folder is, and the second error is added to the first.
            if (!outcome.archivedAs.isEmpty()) {
                if (QString why = moveFolder(outcome.archivedAs, pack.replaced); why.isEmpty())
                    outcome.archivedAs.clear();
                else
                    outcome.error += u' ' + why;
            }
            continue;
        }
        // Counts the planned size, not the bytes written, to stay in step with `total`, which is a
        // sum of planned sizes.
        base += pack.incoming.bytes;
        outcome.ok = true;
        outcome.bytes = result.bytes;
        done.append(i);
    }
    if (stop) {
        // Nothing of a cancelled install stays: the packs put in place are taken out again.
        run.cancelled = true;
        // Undone from the last to the first. Each new folder is removed before the old one is
        // moved back, because a rename cannot replace a folder that has contents. The pack that
        // was interrupted is not in `done`: its failure was handled in the loop.
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            const PlannedPack& pack = plan.packs.at(*it);
            PackOutcome& outcome = run.outcomes[*it];
            QDir(QDir(plan.customScenery).filePath(pack.name)).removeRecursively();
            if (!outcome.archivedAs.isEmpty()
                && moveFolder(outcome.archivedAs, pack.replaced).isEmpty())
                outcome.archivedAs.clear();
            outcome.ok = false;
        }
        // Back to the text from before the plan, so the entries it enabled for the packs are
        // undone as well.
        run.text = plan.iniText;
        return run;
    }
    for (qsizetype i = 0; i < plan.packs.size(); ++i) {
        const PlannedPack& pack = plan.packs.at(i);
        // The line of an update was in the file before the install and its old folder is kept, so
        // a failed update leaves the line in.
        if (pack.installed && !run.outcomes.at(i).ok && pack.action == PackAction::New)
            run.text = withoutLine(run.text, pack.line);
    }
    return run;
}

} // namespace kv
