#include "sevenzipstart.h"

#include "core/text/localisation.h"
#include "scan/formats/sevenzip.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <limits>

namespace kv::scan {
namespace {

struct ArchiveFree
{
    void operator()(archive* a) const { archive_read_free(a); }
};

// The archive's bytes as libarchive asks for them, no more than a budget in all: its header
// (checked before) and the packed bytes that the start of its file needs.
struct BudgetedRead
{
    QFile file;
    qint64 budget = 0;
    qint64 given = 0;
    QByteArray buffer;

    static la_ssize_t read(archive* a, void* self, const void** data)
    {
        auto* d = static_cast<BudgetedRead*>(self);
        const qint64 wanted = std::min<qint64>(64 * 1024, d->budget - d->given);
        if (wanted <= 0) {
            archive_set_error(a, EFBIG, "read budget spent");
            return -1;
        }
        d->buffer = d->file.read(wanted);
        if (d->file.error() != QFileDevice::NoError) {
            archive_set_error(a, EIO, "read error");
            return -1;
        }
        d->given += d->buffer.size();
        *data = d->buffer.constData();
        return la_ssize_t(d->buffer.size());
    }
    static la_int64_t seek(archive*, void* self, la_int64_t offset, int whence)
    {
        auto* d = static_cast<BudgetedRead*>(self);
        const qint64 base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? d->file.pos()
                                                 : d->file.size();
        if (!d->file.seek(base + offset))
            return ARCHIVE_FATAL;
        return d->file.pos();
    }
    static la_int64_t skip(archive*, void* self, la_int64_t request)
    {
        auto* d = static_cast<BudgetedRead*>(self);
        const qint64 to = std::min<qint64>(d->file.pos() + request, d->file.size());
        const qint64 from = d->file.pos();
        return d->file.seek(to) ? to - from : 0;
    }
};

} // namespace

struct SevenZipStart::State
{
    explicit State(const QString& path, qint64 maxBytes) : maxBytes(maxBytes), own(path, maxBytes)
    {
    }

    // Any other 7-Zip archive, through libarchive: the single file, decompressed from its start.
    void openWithLibarchive(const QString& path)
    {
        source.file.setFileName(path);
        if (!source.file.open(QIODevice::ReadOnly))
            return refuse(Refusal::Unreadable, Localisation::Scan_FichierIllisible());
        // The end header (at most 1 MiB), and packed bytes of at most about twice what is decoded.
        source.budget = 4 * maxBytes + 2 * 1024 * 1024;
        reader.reset(archive_read_new());
        archive_read_support_format_7zip(reader.get());
        archive_read_set_callback_data(reader.get(), &source);
        archive_read_set_read_callback(reader.get(), &BudgetedRead::read);
        archive_read_set_seek_callback(reader.get(), &BudgetedRead::seek);
        archive_read_set_skip_callback(reader.get(), &BudgetedRead::skip);
        archive_entry* entry = nullptr;
        if (archive_read_open1(reader.get()) != ARCHIVE_OK
            || archive_read_next_header(reader.get(), &entry) != ARCHIVE_OK)
            return refuse(Refusal::Unreadable, Localisation::Scan_7zIllisible());
        if (archive_entry_is_encrypted(entry))
            return refuse(Refusal::Unreadable, Localisation::Scan_7zChiffre());
        size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    }

    QString decodeWithLibarchive(QByteArray& bytes, qint64 target)
    {
        while (bytes.size() < target) {
            char buffer[16 * 1024];
            const la_ssize_t got =
                archive_read_data(reader.get(), buffer,
                                  size_t(std::min<qint64>(sizeof buffer, target - bytes.size())));
            if (got < 0)
                return QString::fromUtf8(archive_error_string(reader.get()));
            if (got == 0)
                break;
            bytes.append(buffer, got);
        }
        return QString();
    }

    void refuse(Refusal why, const QString& text)
    {
        refusal = why;
        reason = text;
    }

    qint64 maxBytes;
    SevenZipFile own;
    BudgetedRead source;
    std::unique_ptr<archive, ArchiveFree> reader; // when libarchive reads it
    Refusal refusal = Refusal::None;
    QString reason;
    qint64 size = -1;
};

SevenZipStart::SevenZipStart(const QString& path, qint64 maxBytes)
    : d(std::make_unique<State>(path, maxBytes))
{
    // One LZMA file is decoded here; any other kind goes to libarchive, whose set-up costs more
    // than the decoding.
    switch (d->own.layout()) {
    case SevenZipFile::Layout::SeveralFiles:
        d->refuse(Refusal::Malformed, Localisation::Scan_7zPlusieurs());
        break;
    case SevenZipFile::Layout::Broken:
        d->refuse(Refusal::Unreadable, Localisation::Scan_7zIllisible());
        break;
    case SevenZipFile::Layout::Other:
        d->openWithLibarchive(path);
        break;
    case SevenZipFile::Layout::OneFile:
        d->size = d->own.size();
        break;
    }
}

SevenZipStart::~SevenZipStart() = default;

SevenZipStart::Refusal SevenZipStart::refusal() const
{
    return d->refusal;
}

QString SevenZipStart::reason() const
{
    return d->reason;
}

qint64 SevenZipStart::size() const
{
    return d->size;
}

QString SevenZipStart::decodeTo(QByteArray& data, qint64 target)
{
    if (d->refusal != Refusal::None)
        return d->reason;
    if (d->reader)
        return d->decodeWithLibarchive(data, target);
    return d->own.decodeTo(data, target) ? QString() : Localisation::Scan_7zDonnees();
}

bool SevenZipStart::holdsAnother(qint64 decoded)
{
    if (!d->reader)
        return false; // the layout said so already
    // Another entry can only be looked for by moving past the rest of this one, which libarchive
    // decompresses: done only while that stays within the bound.
    const qint64 rest = d->size < 0 ? std::numeric_limits<qint64>::max() : d->size - decoded;
    archive_entry* next = nullptr;
    return rest <= d->maxBytes - decoded
           && archive_read_next_header(d->reader.get(), &next) == ARCHIVE_OK;
}

} // namespace kv::scan
