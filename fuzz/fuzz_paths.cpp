// Any text as a path, resolved over a fake Windows drive table and over the POSIX root; an existing
// item that resolves writes back as a path text that resolves to the same item.
#include "core/files/folderitem.h"
#include "fuzz/fuzzcheck.h"

#include <QDir>
#include <QTemporaryDir>

using namespace kv;

namespace {

struct Drives
{
    QTemporaryDir dir;
    PathContext windows;
    PathContext posix{PathStyle::Posix, {{QStringLiteral("/"), QStringLiteral("/")}}};
    Drives()
    {
        for (const char* sub : {"c/Users/Pat/X-Plane/Custom Scenery", "d/Data", "vm/x"})
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
        windows.style = PathStyle::Windows;
        windows.drives = {{QStringLiteral("C:"), dir.filePath(QStringLiteral("c"))},
                          {QStringLiteral("vm"), dir.filePath(QStringLiteral("vm"))},
                          {QStringLiteral("D:"), dir.filePath(QStringLiteral("d"))}};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Drives drives;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const PathContext* context : {&drives.windows, &drives.posix}) {
        const MaybeItem item = GetFitemAbsPath(text, false, *context);
        if (!item || context == &drives.posix || !item->exists())
            continue;
        const QString written = AbsPath_f(*item, false);
        const MaybeItem again = GetFitemAbsPath(written, false, *context);
        REQUIRE(again && again->fsPath() == item->fsPath());
    }
    return 0;
}
