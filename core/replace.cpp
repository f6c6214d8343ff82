/*
 * Applies a table of replacements to a source text, giving two outputs and a report, and writes
 * the outputs beside the source file. In each column of the table entry 0 is a heading, which also
 * serves as the output's file name, and the rows start at 1. applyTable searches a case-folded
 * copy of the text that keeps the original's length, so positions carry over between the two. Its
 * Run holds the source at index 0 and the outputs at 1 and 2, and writeOutputs relies on that
 * order to compare, ask and write.
 */
#include "replace.h"

#include "filetypes.h"
#include "localisation.h"
#include "textpieces.h"
#include "userio.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace kv::replace {

Restored restoreTable(const Table& table)
{
    Restored restored;
    if (!table.org.isEmpty())
        restored.orgHeading = table.org.constFirst();
    if (!table.dest1.isEmpty())
        restored.dest1Heading = table.dest1.constFirst();
    if (!table.dest2.isEmpty())
        restored.dest2Heading = table.dest2.constFirst();
    // Columns may differ in length; value(k) gives an empty string past a column's end. Sizes 3, 2
    // and 0 give last = 2, and row 2 then has only its original. Three empty columns give -1 and
    // no rows.
    const qsizetype last = std::max({table.org.size(), table.dest1.size(), table.dest2.size()}) - 1;
    for (qsizetype k = 1; k <= last; ++k)
        restored.rows.append({table.org.value(k), table.dest1.value(k), table.dest2.value(k)});
    return restored;
}

QString clipboardText(const Row& headings, const QList<Row>& rows, const QString& eol)
{
    const auto line = [](const Row& row) {
        return row.org + u'\t' + row.dest1 + u'\t' + row.dest2;
    };
    QString text = line(headings) + eol + eol;
    for (const Row& row : rows)
        text += line(row) + eol;
    return text;
}

// Folds letter case one code point at a time and keeps the length, so that an index into the
// result is also an index into `text`. Applying it to both needle and text makes an exact search
// ignore case.
QString folded(QStringView text)
{
    QString result(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n
            && QChar::isLowSurrogate(text[i + 1].unicode())) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            const char32_t fold = QChar::toCaseFolded(code);
            // A fold that left the surrogate range would need one unit instead of two and shift
            // everything after it, so such a pair is kept as it is.
            const bool samePlane = QChar::requiresSurrogates(fold);
            out[i] = samePlane ? QChar::highSurrogate(fold) : c;
            out[i + 1] = samePlane ? QChar::lowSurrogate(fold) : text[i + 1].unicode();
            ++i;
            continue;
        }
        // An unpaired surrogate also comes here and is handled as a single unit. A fold that would
        // need two units is dropped in favour of the original character.
        const char32_t fold = QChar::toCaseFolded(char32_t(c));
        out[i] = QChar::requiresSurrogates(fold) ? c : char16_t(fold);
    }
    return result;
}

namespace {

qint64 countFolded(QStringView foldedSource, QStringView foldedNeedle)
{
    qint64 count = 0;
    // Stepping by one counts overlapping places too: "aa" in "aaaa" counts 3, although
    // Output::replace changes only 2. Callers keep empty needles out.
    for (qsizetype at = foldedSource.indexOf(foldedNeedle); at >= 0;
         at = foldedSource.indexOf(foldedNeedle, at + 1))
        ++count;
    return count;
}

// One output under construction, with its folded twin in which the rows' originals are found.
struct Output
{
    // The two strings must stay equal in length, unit for unit. This holds because `foldedAfter`
    // is made by folded() and is as long as `after`.
    QString text;
    QString foldedText;

    // Every occurrence of `needle`, left to right and without overlap, becomes `after`.
    void replace(QStringView needle, const QString& after, const QString& foldedAfter)
    {
        qsizetype at = QStringView(foldedText).indexOf(needle);
        if (at < 0)
            return;
        QString newText;
        QString newFolded;
        qsizetype copied = 0;
        // The search goes on in the old text behind the last match, so what was just put in is not
        // matched again by the same row. An empty needle would not move `copied` on and the loop
        // would not end; applyTable skips those.
        for (; at >= 0; at = QStringView(foldedText).indexOf(needle, copied)) {
            newText.append(QStringView(text).sliced(copied, at - copied)).append(after);
            newFolded.append(QStringView(foldedText).sliced(copied, at - copied))
                .append(foldedAfter);
            copied = at + needle.size();
        }
        newText.append(QStringView(text).sliced(copied));
        newFolded.append(QStringView(foldedText).sliced(copied));
        text = std::move(newText);
        foldedText = std::move(newFolded);
    }
};

} // namespace

qint64 countOccurrences(const QString& source, const QString& original)
{
    if (original.isEmpty())
        return 0;
    return countFolded(folded(source), folded(original));
}

Run applyTable(const QString& source, const Table& table, const QString& eol)
{
    // The text is folded once; each original is then found by an exact search, which is many
    // times faster than a case-insensitive one and finds the same places.
    const QString foldedSource = folded(source);
    // Both outputs start from the source and go through the rows separately, each seeing only its
    // own earlier replacements.
    std::array<Output, 2> outputs{Output{source, foldedSource}, Output{source, foldedSource}};
    Run run{{source, {}, {}}, {}};
    for (qsizetype i = 1; i < table.org.size(); ++i) {
        const QString& original = table.org.at(i);
        if (original.isEmpty())
            continue;
        const QString needle = folded(original);
        // The count is taken in the untouched source, not in the outputs. For source "ab" with
        // rows a to b and b to c, the report says 1 for "b", while the second row changes two
        // places: "ab", "bb", "cc".
        run.report += eol + u" \u2022 "_s + QString::number(countFolded(foldedSource, needle))
                      + u" x \u201C"_s + original + u'\u201D';
        // A row without an entry in this column gets an empty string, which deletes the original
        // from that output.
        const QString& dest1 = table.dest1.value(i);
        const QString& dest2 = table.dest2.value(i);
        outputs[0].replace(needle, dest1, folded(dest1));
        outputs[1].replace(needle, dest2, folded(dest2));
    }
    run.texts[1] = std::move(outputs[0].text);
    run.texts[2] = std::move(outputs[1].text);
    return run;
}

MaybeItem acceptDrop(const QList<MaybeItem>& dropped)
{
    if (dropped.isEmpty() || !dropped.constFirst() || !dropped.constFirst()->exists())
        return std::nullopt;
    const FolderItem& first = *dropped.constFirst();
    // A shortcut is resolved once, and the checks below then judge what it led to. A failed
    // resolution, or a result that is still a shortcut, refuses the drop.
    const MaybeItem candidate = first.isShortcut() ? GetItemMoT_f(first, true) : first;
    if (!candidate || dropped.size() > 1 || candidate->isShortcut() || candidate->isFolder()
        || !ExtInFileType(Extension_f(*candidate)))
        return std::nullopt;
    return candidate;
}

bool isSafeOutputName(const QString& name)
{
    // A null character inside the name would cut it short where the system reads it as a C string,
    // and another file would be written.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
           && !name.contains(u'\\') && !name.contains(QChar(0));
}

bool replaceFileAtomically(const FolderItem& folder, const QString& name, const QByteArray& bytes)
{
    const QString target = folder.child(name, false).fsPath();
    // The temporary file lies in the target's own folder because a rename cannot cross file
    // systems. On an early return its destructor removes it, and the target is left as it was.
    QTemporaryFile temp(folder.fsPath() + u"/.kestrolvandium-XXXXXX"_s);
    if (!temp.open())
        return false;
    // Flushing here brings out errors of buffered writes, such as a full disk, before the old file
    // is replaced.
    if (temp.write(bytes) != bytes.size() || !temp.flush())
        return false;
    // A file it replaces keeps its permissions; a new one gets the usual ones, not the temporary
    // file's private ones.
    const QFileInfo old(target);
    temp.setPermissions(old.exists() && !old.isSymLink()
                            ? old.permissions()
                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ReadUser | QFileDevice::WriteUser
                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    temp.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temp.fileName().toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        return false;
    temp.setAutoRemove(false); // it is the output now
    return true;
}

} // namespace kv::replace

namespace kv {

void writeOutputs(const FolderItem& sourceFile, const replace::Table& table,
                  const replace::Run& run, int outputs, UserIO& io)
{
    const MaybeItem folder = sourceFile.parent();
    const std::array<QString, 2> names = {table.dest1.value(0), table.dest2.value(0)};
    // Output k takes its name from names[k - 1] and its text from texts[k]. A refusal or failure
    // skips only that output, and the loop goes on with the next.
    for (int k = 1; k <= outputs && k <= 2; ++k) {
        const QString& name = names.at(k - 1);
        if (name.isEmpty())
            continue;
        const QString& text = run.texts.at(k);
        // An output that differs from the source only in letter case counts as unchanged, so
        // replacing "abc" by "ABC" asks as well.
        if (text.compare(run.texts[0], Qt::CaseInsensitive) == 0) {
            io.beep();
            if (io.MyDialogBox({Localisation::Txt_FichPasModif(),
                                {},
                                Localisation::Btn_Cont(),
                                Localisation::Btn_Arreter(),
                                {},
                                IconNote})
                != DialogAction)
                continue;
        }
        // A name is a file next to the source, never a path somewhere else.
        if (!folder || !replace::isSafeOutputName(name)) {
            io.beep();
            io.MyDialogBox({Localisation::Txt_ErreurEcritFich(),
                            {},
                            Localisation::Btn_Ok(),
                            {},
                            {},
                            IconCaution});
            continue;
        }
        const FolderItem output = folder->child(name, false);
        // isDir also holds for a link to a folder, so the isShortcut test below lets such a link
        // be replaced while a real folder is kept.
        if (output.exists()) {
            const QString question = FillPlaceholders(Localisation::Txt_NomExiste(), {name}, io);
            if (io.MyDialogBox({question,
                                {},
                                Localisation::Btn_Remplacer(),
                                Localisation::Btn_NePasRempl(),
                                {},
                                IconNote})
                != DialogAction)
                continue;
            // Only a file or a link is replaced; a folder of that name stays.
            if (QFileInfo(output.fsPath()).isDir() && !output.isShortcut()) {
                io.beep();
                io.MyDialogBox({Localisation::Txt_Rempl_Imposs(),
                                {},
                                Localisation::Btn_Annuler(),
                                {},
                                {},
                                IconCaution});
                continue;
            }
        }
        if (!replace::replaceFileAtomically(*folder, name, text.toUtf8())) {
            io.beep();
            io.MyDialogBox({Localisation::Txt_ErreurEcritFich(),
                            {},
                            Localisation::Btn_Ok(),
                            {},
                            {},
                            IconCaution});
            continue;
        }
        io.playSound(Sound::Diapo_c, true);
    }
}

} // namespace kv
