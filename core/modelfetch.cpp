/*
 * Runs one HTTP GET at a time and, unless the fetch is abandoned, turns its end into
 * contentReceived or error. get() drops an earlier reply, sends the request and arms a single-shot
 * deadline for the whole transfer. The deadline and the progress handler stop a fetch by noting
 * the cause in m_cut and aborting the reply, which leads to onFinished, where the signal is
 * chosen. m_reply is set only while a fetch is under way.
 */
#include "modelfetch.h"

#include "scenerytext.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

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
            // The cause is stored before abort(), because abort() emits finished at once and
            // onFinished reads m_cut to choose the error.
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
    m_cut = Cut::None;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (m_reply && received > m_maxBodyBytes) {
            m_cut = Cut::TooLarge;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &ModelFetcher::onFinished);
    m_deadline->start(m_timeout);
}

void ModelFetcher::disconnectFetch()
{
    m_deadline->stop();
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        // Disconnected before abort(), whose finished signal would otherwise enter onFinished.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void ModelFetcher::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // Cleared before a signal goes out, so a slot that calls get() starts afresh and does not
    // abort this reply.
    m_reply = nullptr;
    m_deadline->stop();
    reply->deleteLater();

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
    // A 404 with a page is reported as ContentNotFoundError, which counts as a status error, so
    // the page is delivered with status 404. A connection closed halfway through a 200 answer has
    // a valid status but a network error, and goes to the last line.
    if (status.isValid() && isHttpStatusError(reply->error())) {
        const std::optional<QString> body = decodeUtf8Strict(reply->readAll());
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
