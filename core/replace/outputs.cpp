// The outputs of a run written next to the source, each whole or not at all.
#include "outputs.h"

#include "core/files/wholefile.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "core/userio/userio.h"

#include <QFileInfo>

#include <array>

namespace kv::replace {

// The names "." and ".." stand for the folder itself and its parent, and a slash or backslash
// could lead into another folder, so none of them can name an output.
bool isSafeOutputName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
           && !name.contains(u'\\') && !name.contains(QChar(0));
}

bool replaceFileAtomically(const FolderItem& folder, const QString& name, const QByteArray& bytes)
{
    // The caller learns only whether the write succeeded; the result of writeWholeFile is reduced
    // to a bool.
    return bool(writeWholeFile(folder.child(name, false).fsPath(), bytes, AtLink::Replace));
}

} // namespace kv::replace

namespace kv {

void writeOutputs(const FolderItem& sourceFile, const ReplacementTable& table,
                  const replace::Run& run, int outputs, UserIO& io, QObject* window)
{
    // The source may have no parent folder. That is tested in the loop, before the first use of
    // `folder`, and is reported like an unusable name.
    const MaybeItem folder = sourceFile.parent();
    // Entry 0 of each destination column is the output's file name; a missing column gives an
    // empty name, and that output is skipped without a message.
    const std::array<QString, 2> names = {table.dest1.value(0), table.dest2.value(0)};
    // The second bound keeps k within the two names and the three texts, whatever `outputs` says;
    // 0 writes nothing.
    for (int k = 1; k <= outputs && k <= 2; ++k) {
        const QString& name = names.at(k - 1);
        if (name.isEmpty())
            continue;
        const QString& text = run.texts.at(k);
        // texts[0] is the source. The comparison ignores letter case, so an output changed only in
        // case also needs the user's consent.
        if (text.compare(run.texts[0], Qt::CaseInsensitive) == 0) {
            if (!io.confirm(Localisation::Txt_FichPasModif(), Localisation::Btn_Cont(),
                            Localisation::Btn_Arreter(), IconNote, window))
                continue;
        }
        // A name is a file next to the source, never a path somewhere else.
        if (!folder || !replace::isSafeOutputName(name)) {
            io.notify(Localisation::Txt_ErreurEcritFich(), IconCaution, window);
            continue;
        }
        const FolderItem output = folder->child(name, false);
        // The user is asked before the folder test, so agreeing to replace a real folder still
        // ends in the refusal below. A link to a folder passes, since the link itself is what gets
        // replaced.
        if (output.exists()) {
            const QString question = FillPlaceholders(Localisation::Txt_NomExiste(), {name}, io);
            if (io.MyDialogBox({question,
                                {},
                                Localisation::Btn_Remplacer(),
                                Localisation::Btn_NePasRempl(),
                                {},
                                IconNote,
                                window})
                != DialogAction)
                continue;
            // Only a file or a link is replaced; a folder of that name stays.
            if (QFileInfo(output.fsPath()).isDir() && !output.isShortcut()) {
                io.ask({Localisation::Txt_Rempl_Imposs(),
                        {},
                        Localisation::Btn_Annuler(),
                        {},
                        {},
                        IconCaution,
                        window});
                continue;
            }
        }
        // The text is written as UTF-8. A failure is reported for this output alone, and the other
        // one still gets its turn.
        if (!replace::replaceFileAtomically(*folder, name, text.toUtf8())) {
            io.notify(Localisation::Txt_ErreurEcritFich(), IconCaution, window);
            continue;
        }
        // Reached only after a successful write, so the sound plays once per file written.
        io.playSound(Sound::Diapo_c, true);
    }
}

} // namespace kv
