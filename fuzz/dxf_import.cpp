// Imports arbitrary bytes as a DXF drawing into a new drawing: the reader's
// database converted to the program's layers, line styles, blocks (groups),
// curves, texts and dimensions. Whatever the bytes, the import must end in a
// drawing or a refusal, with nothing leaked or freed twice. (A refused
// import's drawing is closed unseen, as opening a DXF file does.) The objects
// an import made must take their extents.
//
// The DXF corpus (fuzz/corpus/dxf/) serves as this target's seeds too.

#include "FuzzGuiApp.h"
#include "SanitizerOptions.h"
#include "FuzzDrawing.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "exchange/DxfReader.h"
#include "formats/dxf/DwgImportHost.h"
#include "formats/dxf/OpenDWGio.h"
#include "model/VQShape.h"
#include "platform/FileProblem.h"

#include <cstdint>

namespace {

// A host that lets every step run and answers every question with
// Continue; messages go nowhere.
class QuietHost : public DwgImportHost {
public:
    struct Meter : cad::ProgressMeter {
        void Start() override {}
        void Stop() override {}
        void MeterProgress() override {}
        void SetLimit(int) override {}
    };
    cad::ProgressMeter& ProgressMeter() override { return m_meter; }
    UnsupportedAnswer ReportUnsupported(const QString&) override { return UnsupportedAnswer::Continue; }
    void ShowError(const QString&) override {}

private:
    Meter m_meter;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartGuiApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The new drawing imported into (kept past the end of the process, as
    // the tables a document refers to are), let go when the input is done.
    static auto* const slot = new fuzz::DrawingSlot;
    CSolvaneDoc& doc = slot->MakeNew();
    const fuzz::ClearWhenDone done{*slot};

    // Small budgets, so that a run spends its time on the conversion's
    // paths rather than on making large drawings.
    cad::Limits limits;
    limits.maxEntities = 20000;
    limits.maxInsertCopies = 1000;
    QuietHost host;
    COpenDWGio io(doc, host);
    io.m_unitSize = 1000.0;
    io.m_bMetric = 1;
    FileProblem problem;
    const bool took = io.Import(
        [&](cad::ProgressMeter& meter) {
            return ReadDxf(std::span<const unsigned char>(data, size), limits, &meter);
        },
        problem);
    if (!took)
        return 0;
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        for (int k = 0; k < doc.GetLayer(i)->m_shapes.GetSize(); ++k)
            doc.GetLayer(i)->m_shapes[k]->UpdateExtents();
    }
    return 0;
}
