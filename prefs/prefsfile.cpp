#include "prefsfile.h"

#include "core/files/prefsformat.h"
#include "core/files/wholefile.h"
#include "core/text/scenerytext.h"
#include "core/userio/userio.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace kv {
std::optional<QStringList> PrefsLire(const MaybeItem& folder, UserIO& io)
{
    if (!folder)
        return QStringList();
    const FolderItem file = folder->child(prefs::FileName, false);
    if (!file.exists())
        return QStringList();
    // Only a regular file is read: a FIFO put in its place would keep the program waiting.
    QFile stream;
    if (!openRegularFile(stream, file.fsPath())) {
        io.internalFault(u"PrefsCharger, problem while reading file!"_s);
        return std::nullopt;
    }
    // CR LF from Windows, lone CRs from old Mac editors: any line ending ends a line.
    return normaliseLineEndings(decodeUtf8Text(stream.readAll())).split(TxtEoF);
}

void PrefsEcrire(const MaybeItem& folder, const prefs::Settings& settings, UserIO& io)
{
    if (!PasNil_Existe_Alias(folder, true))
        return;
    // The program's own file: a link put in its place, symbolic or hard, is replaced, never
    // written through.
    if (!writeWholeFile(folder->child(prefs::FileName, false).fsPath(),
                        prefs::write(settings, PlatformEol).toUtf8(), AtLink::ReplaceAny))
        io.internalFault(u"PrefsSauver, problem while writing file!"_s);
}

} // namespace kv
