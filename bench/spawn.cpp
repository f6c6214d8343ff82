/*
 * Starts a program with posix_spawnp, reads what it prints, waits for its end and reports the run
 * as an Outcome. The argument and environment strings are first copied into byte arrays, and the
 * pointer lists handed to the system point into those. The clock runs from just before the start
 * until the child has been waited for, so it includes the time spent reading its output. A run
 * that never starts comes back early with only its error code set, which howItEnded then turns
 * into words.
 */
#include "spawn.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kv::bench {

namespace {

// Bounds on what is kept of the output, however long it is: memory stays constant while the byte
// count goes on.
constexpr qsizetype HeadBytes = 65536;
constexpr qsizetype TailBytes = 4096;

} // namespace

Outcome spawn(const Spawn& run)
{
    // These arrays own the bytes argv points into, so they must stay alive and unchanged until the
    // program is started.
    std::vector<QByteArray> argBytes;
    for (const QString& arg : run.args)
        argBytes.push_back(QFile::encodeName(arg));
    std::vector<char*> argv;
    for (QByteArray& arg : argBytes)
        argv.push_back(arg.data());
    // The system finds the end of the list by this null. An empty run.args would leave null as the
    // program name too, so callers must give at least the program.
    argv.push_back(nullptr);
    std::vector<QByteArray> envBytes;
    for (char** e = environ; *e != nullptr; ++e) {
        const QByteArrayView entry(*e);
        // The '=' is part of the comparison, so that setting PATH replaces "PATH=..." but leaves
        // "PATHS=..." alone.
        const bool replaced =
            std::any_of(run.environment.begin(), run.environment.end(),
                        [&](const auto& set) { return entry.startsWith(set.first + '='); });
        if (!replaced)
            envBytes.emplace_back(*e);
    }
    for (const auto& [name, value] : run.environment)
        envBytes.push_back(name + '=' + value);
    std::vector<char*> envp;
    for (QByteArray& entry : envBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    Outcome outcome;
    int out[2] = {-1, -1};
    // Close-on-exec keeps the child from holding the pipe's own descriptors; the copy made on
    // descriptor 1 by dup2 does not inherit the flag and stays open.
    if (run.drain && pipe2(out, O_CLOEXEC) != 0) {
        outcome.error = errno;
        return outcome;
    }
    const QByteArray errors =
        run.errors.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(run.errors);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (run.drain)
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int started =
        posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's writing end has to go before the reading starts: while it is open, read would
    // never report the end of the output.
    if (run.drain)
        close(out[1]);
    if (started != 0) {
        if (run.drain)
            close(out[0]);
        outcome.error = started;
        return outcome;
    }
    // The pipe is emptied before the wait. A child that fills it blocks until someone reads, so
    // waiting first could hang both.
    if (run.drain) {
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const ssize_t got = read(out[0], buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            outcome.bytes += got;
            // With 65,000 bytes held and 1,000 just read, only 536 are added.
            if (outcome.head.size() < HeadBytes)
                outcome.head.append(buffer.data(),
                                    std::min<qsizetype>(got, HeadBytes - outcome.head.size()));
            // The tail briefly grows by one read, then is cut back, so it is right even when the
            // last reads are tiny.
            outcome.tail.append(buffer.data(), got);
            outcome.tail = outcome.tail.right(TailBytes);
        }
        close(out[0]);
    }
    int status = 0;
    // A signal to this process may interrupt the wait; without the retry the child's status would
    // be lost.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.status = status;
    // A death by signal never counts as success, whatever worstExit allows.
    outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) <= run.worstExit;
    return outcome;
}

std::string howItEnded(const Outcome& outcome)
{
    if (WIFEXITED(outcome.status))
        return "exited with " + std::to_string(WEXITSTATUS(outcome.status));
    if (WIFSIGNALED(outcome.status))
        return "was killed by signal " + std::to_string(WTERMSIG(outcome.status));
    // The status is still -1 when nothing started, which is neither an exit nor a signal, so only
    // then is the error code used.
    return std::string("did not start: ") + std::strerror(outcome.error);
}

} // namespace kv::bench
