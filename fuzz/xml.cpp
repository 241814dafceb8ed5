// Feeds text to the XML parser under the parse settings the first byte
// picks, writes what loads and parses the written text again; the same text
// also goes through the page-format reader.

#include "SanitizerOptions.h"
#include "formats/vq60/PageFormatPlist.h"
#include "formats/vq60/XmlDocument.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    XmlParseInfo info;
    info.forceParse = flags & 1;
    info.trimValues = flags & 2;
    info.decodeReferences = !(flags & 4);
    info.escape = flags & 8 ? 0 : '\\';
    XmlDocument doc;
    if (doc.Load(text.c_str(), &info)) {
        XmlWriteOptions options;
        options.newLines = !(flags & 16);
        options.encodeReferences = !(flags & 32);
        const CString written = doc.Write(&options);
        XmlDocument again;
        again.Load(written.c_str(), &info);
        (void)again.Write();
    }

    PageFormatValues values;
    if (ReadPageFormatText(text.c_str(), values))
        (void)PaperCodeFromName(values.paperName);
    PageFormatSettings settings;
    settings.paperSize = flags;
    settings.scale = flags - 20;
    (void)MakePageFormatText(text, settings);
    return 0;
}
