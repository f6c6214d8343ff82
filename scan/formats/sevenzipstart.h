#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace kv::scan {

// The start of the one file of a 7-Zip archive, decoded as far as asked: by SevenZipFile when the
// archive is of its kind, else by libarchive, whose reads of the archive are held to a budget.
// Its end header is walked and its counts checked first either way, so that what libarchive
// allocates stays small. Never more than `maxBytes` of the file are decoded.
class SevenZipStart
{
public:
    enum class Refusal {
        None,
        Malformed,  // more than one file
        Unreadable, // broken, encrypted, or not to be opened
    };

    SevenZipStart(const QString& path, qint64 maxBytes);
    ~SevenZipStart();
    SevenZipStart(const SevenZipStart&) = delete;
    SevenZipStart& operator=(const SevenZipStart&) = delete;

    // Why the file's start cannot be read, and the reason in French; None when it can.
    Refusal refusal() const;
    QString reason() const;
    // The file's size once decoded; -1 when unknown.
    qint64 size() const;
    // Decodes until `data`, which holds what earlier calls gave, holds `target` bytes or the whole
    // file. An error's text, or "".
    QString decodeTo(QByteArray& data, qint64 target);
    // Whether the archive turns out to hold another file once `decoded` bytes of the first were
    // read: looked for only where that costs no more than the bound (libarchive must decode the
    // rest of the first to find it).
    bool holdsAnother(qint64 decoded);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace kv::scan
