#pragma once
// A program run to its end and timed, spawned without Qt so that both sides of a ratio start the
// same way: its standard output drained through a pipe (its start and end kept, its bytes counted)
// or sent to /dev/null, its errors to a file or to /dev/null.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace kv::bench {

struct Spawn
{
    QStringList args; // the first found on PATH when it has no slash
    // Variables set for it, in place of the benchmark's own of the same name.
    std::vector<std::pair<QByteArray, QByteArray>> environment;
    bool drain = true;
    QString errors;    // the file its standard error goes to; "" for /dev/null
    int worstExit = 0; // the highest exit code that counts as success
};

struct Outcome
{
    bool ok = false;
    double seconds = 0;
    qint64 bytes = 0; // of standard output, when drained
    QByteArray head;  // its first bytes
    QByteArray tail;  // its last bytes
    int status = -1;  // as waitpid gives it
    int error = 0;    // why it did not start
};

Outcome spawn(const Spawn& run);

// How a run ended, for a benchmark's error: "exited with 2", "was killed by signal 9"…
std::string howItEnded(const Outcome& outcome);

} // namespace kv::bench
