// Arbitrary bytes as a single-instance hand-over message: reading must stay
// within the bounds whatever the sizes claim, and a message that reads must
// be exactly what writing its arguments gives.

#include "SanitizerOptions.h"
#include "platform/SingleInstance.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that any overread is caught.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList arguments;
    if (!SingleInstance::DecodeHandOver(bytes, &arguments)) {
        if (!arguments.isEmpty())
            std::abort();
        return 0;
    }
    if (SingleInstance::EncodeHandOver(arguments) != bytes)
        std::abort();
    return 0;
}
