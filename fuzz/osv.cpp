// Imports arbitrary bytes as an .osv drawing. Whatever the bytes, the
// import must end in a drawing or a refusal, with nothing leaked or freed
// twice, and a refused file must leave the document as it was (all of it,
// as the archive form holds it).

#include "FuzzGuiApp.h"
#include "SanitizerOptions.h"
#include "FuzzDrawing.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/vqd/VqdFile.h"
#include "model/VQShape.h"
#include "platform/File.h"
#include "platform/FileProblem.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartGuiApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The drawing imported into. (Kept past the end of the process, as the
    // tables a document refers to are.)
    static auto* const slot = new fuzz::DrawingSlot;
    // Every input starts from the same new drawing. The drawing a refusal
    // left as it was (all of it, as the archive form holds it, and not
    // marked modified: checked below) is that drawing still, and serves the
    // next input.
    CSolvaneDoc& doc = slot->Get() ? *slot->Get() : slot->MakeNew();
    static const std::vector<BYTE> before = [&] {
        const std::span<const BYTE> state = fuzz::State(doc);
        return std::vector<BYTE>(state.begin(), state.end());
    }();
    FileProblem problem;
    if (!ReadOSV(doc, std::span<const BYTE>(data, size), problem)) {
        if (!fuzz::Same(fuzz::State(doc), before) || doc.IsModified())
            std::abort();
        return 0;
    }
    // A drawing that took the file is let go when this input is done.
    const fuzz::ClearWhenDone done{*slot};
    // The imported drawing is one the program can draw from and save.
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        for (int k = 0; k < doc.GetLayer(i)->m_shapes.GetSize(); ++k)
            doc.GetLayer(i)->m_shapes[k]->UpdateExtents();
    }
    return 0;
}
