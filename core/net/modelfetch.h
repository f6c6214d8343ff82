#pragma once

#include "core/text/scenerytext.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace kv {

// Fetches a model by HTTP(S) GET of the URL as typed, on the calling thread's event loop. Whatever
// body a server sends is the model, whatever its status; a failure to get an answer at all
// (refused, unknown host, time-out, certificate refused, body too large) is an error with a number
// and a message. Certificates are checked.
class ModelFetcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModelFetcher)

public:
    static constexpr std::chrono::milliseconds DefaultTimeout{10'000};
    static constexpr qint64 DefaultMaxBodyBytes = MaxSceneryTextBytes;
    // What Qt's network thread may hold before this object has taken it: the cap then bounds
    // memory, whatever the server sends.
    static constexpr qint64 ReadBufferBytes = qint64(1) * 1024 * 1024;

    explicit ModelFetcher(QObject* parent = nullptr);
    ~ModelFetcher() override;

    // Hard limit for the whole transfer, not only for silence.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }

    // Starts a GET; a fetch still under way is abandoned first.
    void get(const QString& url);
    // Abandons the fetch under way; neither signal follows.
    void disconnectFetch();
    bool isActive() const { return !m_reply.isNull(); }

Q_SIGNALS:
    void contentReceived(const QString& url, int status, const QString& content);
    void error(int number, const QString& message);

private:
    enum class Cut { None, TimedOut, TooLarge };
    void onReadyRead();
    void onFinished();

    QNetworkAccessManager* m_network;
    QTimer* m_deadline;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    Cut m_cut = Cut::None;
    std::chrono::milliseconds m_timeout = DefaultTimeout;
    qint64 m_maxBodyBytes = DefaultMaxBodyBytes;
};

} // namespace kv
