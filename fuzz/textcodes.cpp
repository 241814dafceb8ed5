// Arbitrary bytes as the string of a CAD text, through the parser of its
// formatting codes under both system code pages: nothing may read past the
// string, the text never holds more than a text object takes, and the count
// it returns is the characters it appended that are not line breaks.

#include "SanitizerOptions.h"
#include "formats/dxf/OpenDWGio.h"
#include "kernel/StyledText.h"
#include "kernel/StyledTextStyle.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const int codePage : {CodePage::Western, CodePage::Japanese}) {
        CodePage::SetSystem(codePage);
        CStyledText text;
        CStyledTextStyle initial;
        bool truncated = false;
        const int count = COpenDWGio::BuildStyledText(bytes, text, initial, &truncated);
        const auto& chars = text.Chars();
        if (text.GetLength() > kMaxImportedTextChars)
            std::abort();
        if (count != int(chars.size() - std::count(chars.begin(), chars.end(), '\n')))
            std::abort();
        if (truncated && text.GetLength() < kMaxImportedTextChars && text.Styles().size() < 32767)
            std::abort();
    }
    CodePage::SetSystem(CodePage::Western);
    return 0;
}
