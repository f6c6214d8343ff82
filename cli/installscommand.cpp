/*
 * Lists the recorded X-Plane installations on the output, one filled text for each, with notes
 * about reading the records on the error stream.
 */
#include "installscommand.h"

#include "cliio.h"
#include "core/files/xplaneinstalls.h"
#include "core/text/localisation.h"

#include <QDir>
#include <QTextStream>

namespace kv::cli {

int runInstalls(const CommandOptions&, QIODevice& out, QTextStream& err)
{
    const QString folder = xplane::defaultPrefsFolder();
    QStringList notes;
    const QList<xplane::Install> installs = xplane::recordedInstalls(folder, &notes);
    for (const QString& note : notes)
        err << note << '\n';
    // An empty list is a failure: the message names the folder searched, and the output stays
    // empty.
    if (installs.isEmpty()) {
        err << filled(Localisation::Cli_AucuneInstall(), {QDir::toNativeSeparators(folder)})
            << '\n';
        err.flush();
        return ExitFailed;
    }
    QString text;
    for (const xplane::Install& install : installs) {
        // No line end is added here, so the separation between entries has to come from the
        // table's text.
        text +=
            filled(Localisation::Cli_Install(),
                   {QString::number(install.version), install.folder, install.sceneryIni,
                    install.iniExists ? Localisation::Cli_Present() : Localisation::Cli_Absent()});
    }
    OutputWriter writer(out);
    writer.write(text);
    return writer.finish(err) ? ExitClean : ExitFailed;
}

} // namespace kv::cli
