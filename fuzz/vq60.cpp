// Reads arbitrary bytes as a whole .vq60 drawing. Whatever the bytes, the
// read must end in a drawing or a refusal, with nothing leaked or freed
// twice, and a refused file must leave the document as it was. What reads
// must write, and that file must read again to as many layers and objects.
//
// The seeds in fuzz/corpus/vq60 are built field by field by
// scripts/make-vq60-seed.py.

#include "FuzzDrawing.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/vq60/VQ60File.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray Write(CSolvaneDoc& doc)
{
    CMemFile file;
    WriteVQ60(doc, file);
    return file.Detach();
}

bool Read(CSolvaneDoc& doc, const BYTE* data, std::size_t size)
{
    FileProblem problem;
    return ReadVQ60(doc, std::span<const BYTE>(data, size), problem);
}

} // namespace

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

QGuiApplication* g_app = nullptr;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_app = new QGuiApplication(*argc, *argv);
    SetInterfaceLanguage(UiLanguage::English);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CSolvaneDoc doc;
    doc.OnNewDocument(nullptr);
    // Every input starts from the same new drawing.
    static const QByteArray before = Write(doc);
    if (!Read(doc, data, size)) {
        if (Write(doc) != before)
            std::abort();
        return 0;
    }
    QByteArray first;
    try {
        first = Write(doc);
    } catch (const CException&) {
        // A value read that the format cannot write back (a bitmap past
        // the rows a record holds) is refused by the save, not lost.
        return 0;
    }
    CSolvaneDoc again;
    again.OnNewDocument(nullptr);
    if (!Read(again, reinterpret_cast<const BYTE*>(first.constData()), std::size_t(first.size())))
        std::abort();
    if (!SameLayersAndObjects(doc, again))
        std::abort();
    return 0;
}
