#include "modelfetch.h"

#include "core/text/scenerytext.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <utility>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// The errors that only restate the HTTP status of a complete answer.
bool isHttpStatusError(QNetworkReply::NetworkError code)
{
    return code == QNetworkReply::NoError
           || (code >= QNetworkReply::ContentAccessDenied
               && code <= QNetworkReply::UnknownContentError)
           || (code >= QNetworkReply::InternalServerError
               && code <= QNetworkReply::UnknownServerError);
}

} // namespace

ModelFetcher::ModelFetcher(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    m_deadline->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply) {
            m_cut = Cut::TimedOut;
            m_reply->abort();
        }
    });
}

ModelFetcher::~ModelFetcher()
{
    disconnectFetch();
}

void ModelFetcher::get(const QString& url)
{
    disconnectFetch();
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A compressed body cut short would decompress into half a model without any error: the
    // body is asked for as it is.
    request.setRawHeader("Accept-Encoding", "identity");
    m_cut = Cut::None;
    m_body.clear();
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(ReadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &ModelFetcher::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ModelFetcher::onFinished);
    m_deadline->start(m_timeout);
}

void ModelFetcher::disconnectFetch()
{
    m_deadline->stop();
    m_body.clear();
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void ModelFetcher::onReadyRead()
{
    // Counted as the bytes arrive, not when Qt next reports progress.
    if (!m_reply || m_cut != Cut::None)
        return;
    m_body += m_reply->readAll();
    if (m_body.size() > m_maxBodyBytes) {
        m_cut = Cut::TooLarge;
        m_body.clear();
        m_reply->abort();
    }
}

void ModelFetcher::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    m_deadline->stop();
    reply->deleteLater();
    QByteArray bytes = std::exchange(m_body, {});

    switch (m_cut) {
    case Cut::TimedOut:
        Q_EMIT error(QNetworkReply::TimeoutError,
                     u"Operation timed out after %1 ms"_s.arg(m_timeout.count()));
        return;
    case Cut::TooLarge:
        Q_EMIT error(QNetworkReply::UnknownContentError,
                     u"Response larger than %1 bytes"_s.arg(m_maxBodyBytes));
        return;
    case Cut::None:
        break;
    }
    // A server that answered, with any status, gave the model; a transfer that broke off (a reset
    // in the middle of the body, say) fails even though a status had arrived.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A success status with a content error is a body that could not be decoded (decompression
    // failed): no model.
    const bool brokenBody = reply->error() == QNetworkReply::UnknownContentError
                            && status.toInt() >= 200 && status.toInt() < 300;
    if (status.isValid() && isHttpStatusError(reply->error()) && !brokenBody) {
        bytes += reply->readAll();
        if (bytes.size() > m_maxBodyBytes) {
            Q_EMIT error(QNetworkReply::UnknownContentError,
                         u"Response larger than %1 bytes"_s.arg(m_maxBodyBytes));
            return;
        }
        const std::optional<QString> body = decodeUtf8Strict(bytes);
        if (!body) {
            Q_EMIT error(QNetworkReply::UnknownContentError, u"The answer is not UTF-8 text"_s);
            return;
        }
        Q_EMIT contentReceived(reply->url().toString(), status.toInt(), *body);
        return;
    }
    Q_EMIT error(reply->error(), reply->errorString());
}

} // namespace kv
