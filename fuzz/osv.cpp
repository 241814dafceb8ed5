// Imports arbitrary bytes as an .osv drawing. Whatever the bytes, the
// import must end in a drawing or a refusal, with nothing leaked or freed
// twice, and a refused file must leave the document as it was.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/vqd/VqdFile.h"
#include "model/VQShape.h"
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
    WriteVQD(doc, file);
    return file.Detach();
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
    // Every input starts from the same new drawing, whose file is written
    // once.
    static const QByteArray before = Write(doc);
    FileProblem problem;
    if (!ReadOSV(doc, std::span<const BYTE>(data, size), problem)) {
        if (Write(doc) != before || doc.IsModified())
            std::abort();
        return 0;
    }
    // The imported drawing is one the program can draw from and save.
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        for (int k = 0; k < doc.GetLayer(i)->m_shapes.GetSize(); ++k)
            doc.GetLayer(i)->m_shapes[k]->UpdateExtents();
    }
    return 0;
}
