/*
 * Drives a ModelFetcher, mostly against a small local HTTP server, and checks which of its two
 * signals ends a request: contentReceived with a status and text, or error with a number and
 * message. A route tells the server which body and behaviour to give; the helper fetch starts the
 * request, runs the event loop until a signal arrives and hands back an Outcome. A status such as
 * 404 still counts as content, while refused, cut, stalled, oversized or untrusted transfers count
 * as errors.
 */
#include "core/modelfetch.h"
#include "support/fixtures.h"
#include "support/localhttpserver.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kv::ModelFetcher;
using kv::test::LocalHttpServer;

namespace {

// If neither signal arrives the defaults remain: no content and error number 0, which in
// QNetworkReply means no error. Tests that expect a failure therefore check the number too.
struct Outcome
{
    bool content = false;
    int status = 0;
    QString body;
    int errorNumber = 0;
    QString errorMessage;
};

Outcome fetch(ModelFetcher& fetcher, const QString& url)
{
    Outcome outcome;
    bool done = false;
    // Receiver of both connections. It is declared last and so destroyed first on return, which
    // cuts the connections before the locals captured by reference go away. Without it, a later
    // signal from the same fetcher would write to dead variables.
    QObject context;
    QObject::connect(&fetcher, &ModelFetcher::contentReceived, &context,
                     [&](const QString&, int status, const QString& body) {
                         outcome = {true, status, body, 0, {}};
                         done = true;
                     });
    QObject::connect(&fetcher, &ModelFetcher::error, &context,
                     [&](int number, const QString& message) {
                         outcome = {false, 0, {}, number, message};
                         done = true;
                     });
    fetcher.get(url);
    // 20 seconds outlasts the fetcher's own limit of ten, so a stalled fetch ends through its
    // error signal and not through this wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20'000)) << url.toStdString();
    return outcome;
}

TEST(ModelFetcher, aGoodBodyIsTheModelTakenAsUtf8)
{
    LocalHttpServer server;
    server.route(u"/model.ini"_s,
                 {200, "I\n1000 version\nSCENERY\nSCENERY_PACK Custom Scenery/Été/\n"});
    ModelFetcher fetcher;
    const Outcome outcome = fetch(fetcher, server.url(u"/model.ini"_s));
    EXPECT_TRUE(outcome.content);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, u"I\n1000 version\nSCENERY\nSCENERY_PACK Custom Scenery/Été/\n"_s);
}

TEST(ModelFetcher, aNotFoundPageIsStillContent)
{
    LocalHttpServer server;
    server.route(u"/missing.ini"_s, {404, "<html><body>Not Found</body></html>"});
    ModelFetcher fetcher;
    const Outcome outcome = fetch(fetcher, server.url(u"/missing.ini"_s));
    EXPECT_TRUE(outcome.content);
    EXPECT_EQ(outcome.status, 404);
    EXPECT_EQ(outcome.body, u"<html><body>Not Found</body></html>"_s);
}

TEST(ModelFetcher, aRefusedConnectionIsAnErrorWithNumberAndMessage)
{
    ModelFetcher fetcher;
    const Outcome outcome =
        fetch(fetcher, u"http://127.0.0.1:%1/m.ini"_s.arg(LocalHttpServer::closedPort()));
    EXPECT_FALSE(outcome.content);
    EXPECT_EQ(outcome.errorNumber, QNetworkReply::ConnectionRefusedError);
    EXPECT_FALSE(outcome.errorMessage.isEmpty());
}

TEST(ModelFetcher, aConnectionCutInTheBodyIsAnError)
{
    LocalHttpServer server;
    server.route(u"/cut.ini"_s,
                 {200, QByteArray(200'000, 'x'), LocalHttpServer::Behaviour::ResetBody});
    ModelFetcher fetcher;
    const Outcome outcome = fetch(fetcher, server.url(u"/cut.ini"_s));
    EXPECT_FALSE(outcome.content);
    // Any error number will do here; what matters is that a partly received body is not delivered
    // as content.
    EXPECT_NE(outcome.errorNumber, 0);
}

TEST(ModelFetcher, aStalledServerTimesOut)
{
    LocalHttpServer server;
    server.route(u"/stall"_s, {200, {}, LocalHttpServer::Behaviour::Stall});
    ModelFetcher fetcher;
    fetcher.setTimeout(300ms);
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = fetch(fetcher, server.url(u"/stall"_s));
    EXPECT_FALSE(outcome.content);
    EXPECT_EQ(outcome.errorNumber, QNetworkReply::TimeoutError);
    // The lower bound sits a little under 300 ms to allow for coarse timers. The upper one stays
    // well below the default of ten seconds, so it shows that setTimeout took effect.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 5'000);
}

TEST(ModelFetcher, aBodyOverTheCapIsAnError)
{
    LocalHttpServer server;
    server.route(u"/big"_s, {200, QByteArray(300'000, 'x')});
    ModelFetcher fetcher;
    fetcher.setMaxBodyBytes(100'000);
    const Outcome outcome = fetch(fetcher, server.url(u"/big"_s));
    EXPECT_FALSE(outcome.content);
    EXPECT_EQ(outcome.errorNumber, QNetworkReply::UnknownContentError);
}

TEST(ModelFetcher, anEndlessBodyIsCutAtTheCapAndReported)
{
    LocalHttpServer server;
    server.route(u"/endless"_s, {200, {}, LocalHttpServer::Behaviour::Endless});
    ModelFetcher fetcher; // the default cap, 64 MiB
    const Outcome outcome = fetch(fetcher, server.url(u"/endless"_s));
    EXPECT_FALSE(outcome.content);
    EXPECT_EQ(outcome.errorNumber, QNetworkReply::UnknownContentError);
    // More than 64 MiB must have left the server before the cap could be passed. The upper bound,
    // four times the cap, leaves room for bytes still in socket buffers but fails if the fetcher
    // goes on reading.
    EXPECT_GT(server.bytesSent(), ModelFetcher::DefaultMaxBodyBytes);
    EXPECT_LT(server.bytesSent(), qint64(256) * 1024 * 1024);
}

TEST(ModelFetcher, aSelfSignedCertificateIsRefused)
{
    LocalHttpServer server(QString::fromUtf8(KV_TEST_DATA "/selfsigned.crt"),
                           QString::fromUtf8(KV_TEST_DATA "/selfsigned.key"));
    server.route(u"/model.ini"_s, {200, "I\n1000 version\nSCENERY\n"});
    ModelFetcher fetcher;
    const Outcome outcome = fetch(fetcher, server.url(u"/model.ini"_s));
    EXPECT_FALSE(outcome.content);
    EXPECT_EQ(outcome.errorNumber, QNetworkReply::SslHandshakeFailedError);
    EXPECT_EQ(server.requestCount(), 0); // nothing was asked over the untrusted connection
}

TEST(ModelFetcher, theRealTimeOutIsTenSeconds)
{
    LocalHttpServer server;
    server.route(u"/stall"_s, {200, {}, LocalHttpServer::Behaviour::Stall});
    // setTimeout is not called, so this measures the default and takes about ten real seconds.
    ModelFetcher fetcher;
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = fetch(fetcher, server.url(u"/stall"_s));
    EXPECT_EQ(outcome.errorNumber, QNetworkReply::TimeoutError);
    EXPECT_GE(clock.elapsed(), 9'900);
    EXPECT_LT(clock.elapsed(), 15'000);
}

TEST(ModelFetcher, aDisconnectedFetchReportsNothing)
{
    LocalHttpServer server;
    server.route(u"/stall"_s, {200, {}, LocalHttpServer::Behaviour::Stall});
    ModelFetcher fetcher;
    QSignalSpy contents(&fetcher, &ModelFetcher::contentReceived);
    QSignalSpy errors(&fetcher, &ModelFetcher::error);
    fetcher.get(server.url(u"/stall"_s));
    // Waits until the request has reached the server, so that the disconnect hits a fetch that is
    // really under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == 1; }, 5'000));
    EXPECT_TRUE(fetcher.isActive());
    fetcher.disconnectFetch();
    EXPECT_FALSE(fetcher.isActive());
    // Keeps the event loop running for a moment, so that the spies would catch a signal still on
    // its way.
    QTest::qWait(200);
    EXPECT_EQ(contents.count(), 0);
    EXPECT_EQ(errors.count(), 0);

    // The same fetcher serves the next request.
    server.route(u"/ok"_s, {200, "I"});
    EXPECT_EQ(fetch(fetcher, server.url(u"/ok"_s)).body, u"I"_s);
}

} // namespace
