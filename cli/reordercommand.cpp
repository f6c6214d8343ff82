#include "reordercommand.h"

#include "cliio.h"
#include "core/files/xplaneinstalls.h"
#include "core/net/modelfetch.h"
#include "core/net/modelsources.h"
#include "core/reorder/run.h"
#include "core/text/localisation.h"

#include <QDir>
#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::cli {
namespace {

// The network connection URL sources share. Kept for the life of the process: deleting the network
// manager right after an abort can wait seconds for its thread, and the command ends soon after
// anyway.
ModelFetcher& fetcher()
{
    static ModelFetcher* const kept = new ModelFetcher;
    return *kept;
}

// Offsets counted in UTF-16 units, as the texts hold them, turned into code points.
QJsonArray codePointOffsets(const QString& text, const OffsetList& offsets)
{
    OffsetList sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    QHash<qint64, qint64> converted;
    qint64 position = 0;
    qint64 surrogates = 0;
    for (const qint64 offset : sorted) {
        const qint64 end = std::min<qint64>(offset, text.size());
        for (; position < end; ++position) {
            if (text.at(position).isLowSurrogate())
                ++surrogates;
        }
        converted.insert(offset, offset - surrogates);
    }
    QJsonArray result;
    for (const qint64 offset : offsets)
        result.append(converted.value(offset));
    return result;
}

} // namespace

QString absolutePathText(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

std::optional<QString> sceneryIniPath(const QString& ini, QTextStream& err)
{
    const std::optional<int> version = xplane::versionNamed(ini);
    if (!version)
        return absolutePathText(ini);
    const QString folder = xplane::defaultPrefsFolder();
    QStringList notes;
    const std::optional<QString> found =
        xplane::sceneryIniOf(xplane::recordedInstalls(folder, &notes), *version);
    for (const QString& note : notes)
        err << note << '\n';
    if (!found)
        err << filled(Localisation::Cli_AucuneInstallVersion(),
                      {QString::number(*version), QDir::toNativeSeparators(folder)})
            << '\n';
    return found;
}

ModelRead readModel(const QString& location)
{
    const ModelKind kind = kindOfLocation(location);
    const std::unique_ptr<ModelSource> source = makeModelSource(
        kind, kind == ModelKind::File ? absolutePathText(location) : location, fetcher());
    return awaitModel(*source);
}

bool buildResult(SceneryTexts& texts, const QString& model, const QString& iniPath, UserIO& io)
{
    InitVars(texts, true, true);
    ModelRead read = readModel(model);
    texts.TextModel = std::move(read.text);
    texts.ModelStamp = std::move(read.stamp);
    return RunChecksAndReorder(texts, iniPath, io);
}

int runReorder(const ReorderOptions& options, QIODevice& out, QTextStream& err)
{
    const std::optional<QString> iniPath = sceneryIniPath(options.ini, err);
    if (!iniPath)
        return ExitFailed;
    CliIO io(err);
    SceneryTexts texts;
    const bool built = buildResult(texts, options.model, *iniPath, io);
    const int status = !built ? ExitFailed : io.shown().isEmpty() ? ExitClean : ExitWithDialogs;

    OutputWriter writer(out);
    if (options.json) {
        QJsonArray messages;
        for (const CliIO::Shown& shown : io.shown())
            messages.append(
                QJsonObject{{u"message"_s, shown.message}, {u"explanation"_s, shown.explanation}});
        const QJsonObject result{
            {u"model"_s, texts.TextModel},
            {u"before"_s, texts.TextSrcSpack},
            {u"after"_s, texts.TextDestSpack},
            {u"modelMissing"_s, codePointOffsets(texts.TextModel, texts.CoulModSpack)},
            {u"afterAdded"_s, codePointOffsets(texts.TextDestSpack, texts.CoulDestSpack)},
            {u"messages"_s, messages},
        };
        writer.write(QJsonDocument(result).toJson(QJsonDocument::Indented));
    } else if (built) {
        writer.write(texts.TextDestSpack);
    } else {
        reportErrorTexts(texts, err);
    }
    if (!writer.finish(err))
        return ExitFailed;
    err.flush();
    return status;
}

} // namespace kv::cli
