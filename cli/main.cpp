#include "arguments.h"
#include "cliio.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Whether the line asks for a drawing (map --png): only then is a GUI application made, without a
// display unless the caller says otherwise.
bool drawsImage(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 || std::strncmp(argv[i], "--png=", 6) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    using kv::cli::ParsedArgs;
    std::unique_ptr<QCoreApplication> application;
    if (drawsImage(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *application;
    QTextStream err(stderr);
    const ParsedArgs parsed = kv::cli::parseArguments(app.arguments().mid(1));
    if (parsed.kind == ParsedArgs::Kind::Error) {
        err << parsed.error << '\n' << kv::cli::usageText(parsed.command);
        return kv::cli::ExitUsage;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return kv::cli::ExitFailed;
    if (parsed.kind == ParsedArgs::Kind::Run)
        return parsed.command->run(parsed.options, out, err);
    // Checked like any other output: a help cut short is an error too.
    kv::cli::OutputWriter writer(out);
    writer.write(parsed.kind == ParsedArgs::Kind::Help ? kv::cli::helpText(parsed.command)
                                                       : kv::cli::versionText());
    return writer.finish(err) ? kv::cli::ExitClean : kv::cli::ExitFailed;
}
