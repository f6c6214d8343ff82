/*
 * Adapts the shared fetcher to the model source interface and picks the kind of source for a
 * location. A UrlModelSource listens to the fetcher only between start() and the first answer,
 * error or cancel().
 */
#include "modelsources.h"

#include "modelfetch.h"

#include <utility>

namespace kv {

UrlModelSource::UrlModelSource(QString url, ModelFetcher& fetcher, QObject* parent)
    : ModelSource(parent), m_url(std::move(url)), m_fetcher(fetcher)
{
}

UrlModelSource::~UrlModelSource()
{
    cancel();
}

void UrlModelSource::start()
{
    cancel();
    m_received = connect(&m_fetcher, &ModelFetcher::contentReceived, this,
                         [this](const QString&, int, const QString& content) {
                             // Cancelling first drops both connections, so a later answer that the
                             // fetcher gets for another source cannot arrive here.
                             cancel();
                             Q_EMIT finished(content, {});
                         });
    m_failed =
        connect(&m_fetcher, &ModelFetcher::error, this, [this](int number, const QString& message) {
            cancel();
            Q_EMIT failed(number, message);
        });
    m_fetcher.get(m_url);
}

void UrlModelSource::cancel()
{
    // An idle source must leave the fetcher alone, since the fetch under way may belong to another
    // source.
    if (!m_received && !m_failed)
        return;
    disconnect(std::exchange(m_received, {}));
    disconnect(std::exchange(m_failed, {}));
    m_fetcher.disconnectFetch();
}

bool isHttpUrl(QStringView text)
{
    // left() returns the whole text when it is shorter, so "http:" simply compares unequal.
    return text.left(7).compare(u"http://", Qt::CaseInsensitive) == 0
           || text.left(8).compare(u"https://", Qt::CaseInsensitive) == 0;
}

ModelKind kindOfLocation(const QString& location)
{
    return isHttpUrl(location) ? ModelKind::Url : ModelKind::File;
}

std::unique_ptr<ModelSource> makeModelSource(ModelKind kind, const QString& location,
                                             ModelFetcher& fetcher)
{
    switch (kind) {
    case ModelKind::File:
        return std::make_unique<FileModelSource>(location);
    case ModelKind::Url:
        return std::make_unique<UrlModelSource>(location, fetcher);
    }
    return nullptr;
}

} // namespace kv
