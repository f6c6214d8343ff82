/*
 * Fetches a model's text on a worker thread and reports it through Qt signals. onModelRead folds
 * success and failure into one ModelRead, and awaitModel uses it to wait in a local event loop.
 */
#include "modelsource.h"

#include "core/files/textread.h"
#include "core/text/scenerytext.h"

#include <QEventLoop>

#include <memory>

namespace kv {

FileModelSource::FileModelSource(QString pathText, PathContext context, QObject* parent)
    : ModelSource(parent), m_pathText(std::move(pathText)), m_context(std::move(context))
{
}

void FileModelSource::start()
{
    // Both lambdas share this result: the first fills it and the second emits it.
    auto read = std::make_shared<ModelRead>();
    m_worker.start(
        [read, path = m_pathText, context = m_context](const Worker::Control&) {
            read->text = readModelFile(path, context, &read->stamp);
        },
        [this, read] { Q_EMIT finished(read->text, read->stamp); });
}

void FileModelSource::cancel()
{
    m_worker.cancel();
}

void onModelRead(ModelSource& source, QObject* context, std::function<void(const ModelRead&)> done)
{
    QObject::connect(&source, &ModelSource::finished, context,
                     [done](const QString& text, const FileStamp& stamp) {
                         done({text, stamp});
                     });
    QObject::connect(&source, &ModelSource::failed, context,
                     [done](int number, const QString& message) {
                         done({fetchErrorText(number, message), {}});
                     });
}

ModelRead awaitModel(ModelSource& source)
{
    QEventLoop loop;
    ModelRead result;
    bool got = false;
    onModelRead(source, &loop, [&](const ModelRead& read) {
        result = read;
        got = true;
        loop.quit();
    });
    source.start();
    // A source that answers inside start() has already called quit(), which does nothing before
    // exec(); without this test the loop would wait for an answer already given.
    if (!got)
        loop.exec();
    return result;
}

} // namespace kv
