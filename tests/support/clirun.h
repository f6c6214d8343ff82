#pragma once

// Runs kestrolvandium-cli (KV_CLI_PATH, given by the test program's build) and collects what it
// printed.
#include "support/fixtures.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace kv::test {

struct CliResult
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs the command while this process keeps serving events (the local HTTP server needs them).
// `home`, when given, is its HOME, so that what it finds there is the test's own; `sizeLimit`, when
// given, is how far a file it writes may grow (POSIX only).
inline CliResult runCli(const QStringList& args, const QString& workingDir = QString(),
                        const QString& home = QString(),
                        std::optional<qint64> sizeLimit = std::nullopt)
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    if (!home.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        // The data and configuration folders follow HOME, whatever the test's own environment says.
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        process.setProcessEnvironment(environment);
    }
    const auto start = [&] {
        process.start(QString::fromUtf8(KV_CLI_PATH), args);
        return process.waitForStarted(10'000);
    };
#ifdef Q_OS_UNIX
    if (sizeLimit)
        withFileSizeLimit(*sizeLimit, start);
    else
        start();
#else
    EXPECT_FALSE(sizeLimit) << "a file size limit needs POSIX";
    start();
#endif
    EXPECT_EQ(process.state(), QProcess::Running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60'000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace kv::test
