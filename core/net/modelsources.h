#pragma once

#include "core/files/modelsource.h"

#include <memory>

namespace kv {

class ModelFetcher;

// The model fetched by HTTP(S) through `fetcher`, which may serve one source after another.
class UrlModelSource final : public ModelSource
{
    Q_OBJECT

public:
    UrlModelSource(QString url, ModelFetcher& fetcher, QObject* parent = nullptr);
    ~UrlModelSource() override;

    void start() override;
    void cancel() override;

private:
    QString m_url;
    ModelFetcher& m_fetcher;
    QMetaObject::Connection m_received;
    QMetaObject::Connection m_failed;
};

// A model location starts with "http://" or "https://" (any letter case) to be fetched.
bool isHttpUrl(QStringView text);

// The kinds of model source the program offers.
enum class ModelKind { File, Url };

// The kind of source a location typed on the command line names.
ModelKind kindOfLocation(const QString& location);

// The source of the model at `location`, a path text or a URL as `kind` says.
std::unique_ptr<ModelSource> makeModelSource(ModelKind kind, const QString& location,
                                             ModelFetcher& fetcher);

} // namespace kv
