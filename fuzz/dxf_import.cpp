// Imports arbitrary bytes as a DXF drawing into a new drawing: the reader's
// database converted to the program's layers, line styles, blocks (groups),
// curves, texts and dimensions. Whatever the bytes, the import must end in a
// drawing or a refusal, with nothing leaked or freed twice, and a refused
// file must leave the drawing as it was (all of it, as the archive form
// holds it, and not marked modified). The objects an import made must take
// their extents.
//
// The DXF corpus (fuzz/corpus/dxf/) serves as this target's seeds too.

#include "SanitizerOptions.h"
#include "FuzzDrawing.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "exchange/DxfReader.h"
#include "formats/dxf/DwgImportHost.h"
#include "formats/dxf/OpenDWGio.h"
#include "model/VQShape.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <vector>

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

// The font library keeps its configuration for the life of the process,
// out of the leak checker's sight; that is not this program's memory.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Texts are laid out with fonts, which need the application object.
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
    // The drawing imported into (kept past the end of the process, as the
    // tables a document refers to are). A drawing a refusal left as it was
    // serves the next input.
    static auto* const slot = new fuzz::DrawingSlot;
    CSolvaneDoc& doc = slot->Get() ? *slot->Get() : slot->MakeNew();
    static const std::vector<BYTE> before = [&] {
        const std::span<const BYTE> state = fuzz::State(doc);
        return std::vector<BYTE>(state.begin(), state.end());
    }();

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
    if (!took) {
        if (!fuzz::Same(fuzz::State(doc), before) || doc.IsModified())
            std::abort();
        return 0;
    }
    const fuzz::ClearWhenDone done{*slot};
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        for (int k = 0; k < doc.GetLayer(i)->m_shapes.GetSize(); ++k)
            doc.GetLayer(i)->m_shapes[k]->UpdateExtents();
    }
    return 0;
}
