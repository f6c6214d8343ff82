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

qint64 countOccurrences(const QString& source, const QString& original)
{
    if (original.isEmpty())
        return 0;
    qint64 count = 0;
    for (qsizetype at = source.indexOf(original, 0, Qt::CaseInsensitive); at >= 0;
         at = source.indexOf(original, at + 1, Qt::CaseInsensitive))
        ++count;
    return count;
}

Run applyTable(const QString& source, const Table& table, const QString& eol)
{
    Run run{{source, source, source}, {}};
    for (qsizetype i = 1; i < table.org.size(); ++i) {
        const QString& original = table.org.at(i);
        if (original.isEmpty())
            continue;
        run.report += eol + u" \u2022 "_s + QString::number(countOccurrences(source, original))
                      + u" x \u201C"_s + original + u'\u201D';
        run.texts[1].replace(original, table.dest1.value(i), Qt::CaseInsensitive);
        run.texts[2].replace(original, table.dest2.value(i), Qt::CaseInsensitive);
    }
    return run;
}

MaybeItem acceptDrop(const QList<MaybeItem>& dropped)
{
    if (dropped.isEmpty() || !dropped.constFirst() || !dropped.constFirst()->exists())
        return std::nullopt;
    const FolderItem& first = *dropped.constFirst();
    const MaybeItem candidate = first.isShortcut() ? GetItemMoT_f(first, true) : first;
    if (!candidate || dropped.size() > 1 || candidate->isShortcut() || candidate->isFolder()
        || !ExtInFileType(Extension_f(*candidate)))
        return std::nullopt;
    return candidate;
}

bool isSafeOutputName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
           && !name.contains(u'\\') && !name.contains(QChar(0));
}

bool replaceFileAtomically(const FolderItem& folder, const QString& name, const QByteArray& bytes)
{
    const QString target = folder.child(name, false).fsPath();
    QTemporaryFile temp(folder.fsPath() + u"/.kestrolvandium-XXXXXX"_s);
    if (!temp.open())
        return false;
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
    for (int k = 1; k <= outputs && k <= 2; ++k) {
        const QString& name = names.at(k - 1);
        if (name.isEmpty())
            continue;
        const QString& text = run.texts.at(k);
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
