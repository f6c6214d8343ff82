// Any bytes as a preferences file: read leniently, written back, read again to the same settings.
#include "core/prefsformat.h"
#include "core/scenerytext.h"

#include <cstdlib>

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        decodeUtf8Text(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const prefs::Read read = prefs::read(text.split(u'\n'));
    // Written back and read again, the settings write the same text.
    const QString written = prefs::write(read.settings, QStringLiteral("\n"));
    const prefs::Read again = prefs::read(written.split(u'\n'));
    if (prefs::write(again.settings, QStringLiteral("\n")) != written
        || again.sourceModelOutOfRange != 0)
        std::abort();
    return 0;
}
