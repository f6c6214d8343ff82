#pragma once

#include "core/files/filestamp.h"
#include "core/files/folderitem.h"
#include "core/userio/worker.h"

#include <QObject>
#include <QString>

#include <functional>

namespace kv {

// Where a run gets its model: a file, a URL, and whatever comes next. The window and the command
// line drive every source the same way: start(), then exactly one of finished() or failed(), from
// the event loop, unless cancel() came first.
class ModelSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    // Abandons the work under way: no signal follows. Returns at once.
    virtual void cancel() = 0;

Q_SIGNALS:
    // The model's text as it came (checked by the run); `stamp` is set when it came from a file.
    void finished(const QString& text, const kv::FileStamp& stamp);
    // No text at all: the error's number and message.
    void failed(int number, const QString& message);
};

// The model read from a path text, on a thread of its own: a file on a slow or hung drive keeps
// the window responsive. A file that cannot be read gives "" (the run then says it is empty).
class FileModelSource final : public ModelSource
{
    Q_OBJECT

public:
    explicit FileModelSource(QString pathText, PathContext context = PathContext::system(),
                             QObject* parent = nullptr);

    void start() override;
    void cancel() override;

private:
    QString m_pathText;
    PathContext m_context;
    Worker m_worker;
};

// What a source gave: the model's text, a failure turned into its error text, and the file's
// stamp when it was read from one.
struct ModelRead
{
    QString text;
    FileStamp stamp;
};

// Calls `done` with what `source` gives, once per start, on `context`'s thread.
void onModelRead(ModelSource& source, QObject* context, std::function<void(const ModelRead&)> done);

// Starts `source` and waits for what it gives, in a local event loop (for the command line).
ModelRead awaitModel(ModelSource& source);

} // namespace kv
