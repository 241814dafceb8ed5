// Arbitrary bytes through every code-page conversion: nothing may read past
// the input, and Western text must come back byte for byte.

#include "SanitizerOptions.h"
#include "platform/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Copy into a buffer of exactly the input's size so any overread is caught.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view view(bytes);

    if (CodePage::FromUtf16(CodePage::ToUtf16(view, CodePage::Western), CodePage::Western) != bytes)
        std::abort();

    const std::u16string japanese = CodePage::ToUtf16(view, CodePage::Japanese);
    if (japanese.size() > bytes.size())
        std::abort();
    const std::string again = CodePage::FromUtf16(japanese, CodePage::Japanese);
    if (CodePage::ToUtf16(again, CodePage::Japanese) != japanese)
        std::abort();

    // The same bytes taken as UTF-16 units and as UTF-8.
    const std::u16string_view units(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    CodePage::FromUtf16(units, CodePage::Japanese);
    CodePage::FromUtf16(units, CodePage::Western);
    CodePage::FromUtf8(view, CodePage::Japanese);
    CodePage::FromUtf8(view, CodePage::Western);
    return 0;
}
