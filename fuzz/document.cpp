// Reads arbitrary bytes as the archive form of a whole drawing (layers with
// their objects, labels and links, reports, saved views and the attribute
// tables). Whatever the bytes, the load must end in a drawing or an archive
// error, with nothing leaked or freed twice, and a failed load must leave
// the document as it was; what loads must store, load again and store to
// the same bytes.
//
// SOLVANE_WRITE_SEEDS=<folder> writes the seed archives into that folder
// and exits (fuzz/corpus/document/ was made so).

#include "SanitizerOptions.h"
#include "FuzzDrawing.h"

#include "document/FactoryTables.h"
#include "document/Layer.h"
#include "document/SavedView.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "model/LinkVertex.h"
#include "model/VQArea.h"
#include "model/VQFillShape.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Language.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

QByteArray Store(CSolvaneDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// The same, into a memory file kept by the caller: its memory is allocated
// once rather than with every input.
std::span<const BYTE> StoreInto(CMemFile& kept, CSolvaneDoc& doc)
{
    return fuzz::Written(kept, [&](CFile& out) {
        CArchive ar(&out, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
    });
}

void WriteSeed(const std::string& folder, const char* name, const QByteArray& bytes)
{
    const std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
}

void AddLayer(CSolvaneDoc& doc, const char* name, int scale)
{
    auto* layer = new CLayer;
    layer->m_name = name;
    layer->m_scaleIndex = scale;
    layer->m_gridIndex = CLayer::kDefaultGridIndex;
    doc.AppendLayer(layer);
}

void WriteSeeds(const std::string& folder)
{
    // A factory drawing: tables, two layers, a report and a saved view.
    CSolvaneDoc doc;
    doc.SetFactoryTables();
    doc.SetPageSize(612, 792);
    doc.SetPageGrid(1, 1);
    AddLayer(doc, "Layer-1", 4);
    AddLayer(doc, "Walls", -1);
    doc.SetActiveLayerIndex(1);
    doc.SetDefaultLayerScale(-1);
    doc.SetCustomScale(1, 3);
    doc.SetZoomFactor(1.5);
    AngleSnapList snap = doc.AngleSnap();
    snap.Select(3);
    doc.SetAngleSnap(snap);
    doc.AppendReport(new CVQReport);
    doc.Reports().back()->m_name = "Doors";
    auto* view = new CSavedView;
    view->m_name = "North";
    doc.InsertSavedView(doc.SavedViews().size(), view);
    CPrinterSettings printer = doc.PrinterSettings();
    printer.InitPlaceholder();
    doc.SetPrinterSettings(printer);
    WriteSeed(folder, "factory", Store(doc));

    // Objects on the layers: plain and fill shapes, an area label attached
    // to its shape, and a group of vertex links.
    CLayer* walls = doc.Layers()[1];
    auto* shape = new CVQShape;
    shape->m_extents = LongRect{0, 0, 0x100000, 0x80000};
    auto* filled = new CVQFillShape;
    filled->m_fill.m_kind = 1;
    filled->m_fill.m_value = 0x01000003;
    auto* area = new CVQArea;
    area->m_value = "12 sq ft";
    walls->m_shapes.Add(shape);
    walls->m_shapes.Add(filled);
    walls->m_shapes.Add(area);
    filled->SetAttachedLabel(area);
    walls->m_links.AddTail(new CLinkVertex(1, shape, 0));
    walls->m_links.AddTail(new CLinkVertex(1, filled, 2));
    walls->m_lastLinkKey = 1;
    doc.Layers()[0]->m_shapes.Add(new CVQShape);
    WriteSeed(folder, "objects", Store(doc));

    // A small one: no layers, a palette of two colours, one pattern and one
    // gradient, a user-defined angle format.
    CSolvaneDoc small;
    small.SetFactoryTables();
    const PALETTEENTRY colors[] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    small.SetPaletteEntries(colors, 2);
    small.Tables().m_patternCount = 1;
    small.Tables().m_gradientCount = 1;
    snap = small.AngleSnap();
    snap.SetAngleFormat(-256);
    snap.Select(6);
    small.SetAngleSnap(snap);
    small.SetUnitCode(1);
    small.SetEnglishUnits(0);
    small.SetResolution(28);
    WriteSeed(folder, "small", Store(small));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetInterfaceLanguage(UiLanguage::English);
    if (const char* folder = std::getenv("SOLVANE_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The document loaded into and the one its archive is loaded back
    // into. (Kept past the end of the process, as the tables a document
    // refers to are.)
    static auto* const documents = new fuzz::DrawingSlot[2];
    fuzz::DrawingSlot& loadInto = documents[0];
    fuzz::DrawingSlot& loadAgain = documents[1];

    // Every input starts from the same document, whose archive is stored
    // once. The document a failed load left as it was (checked below) is
    // that document still, and serves the next input.
    CSolvaneDoc& doc = loadInto.Get() ? *loadInto.Get() : loadInto.MakeBare();
    static CMemFile stateFile;
    static CMemFile firstFile;
    static CMemFile againFile;
    static const std::vector<BYTE> empty = [&] {
        const std::span<const BYTE> state = StoreInto(stateFile, doc);
        return std::vector<BYTE>(state.begin(), state.end());
    }();
    CMemFile file(data, size);
    bool loaded = false;
    try {
        // A small buffer so that values straddle refills.
        CArchive ar(&file, CArchive::load, 64);
        doc.Serialize(ar);
        ar.Close();
        loaded = true;
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    }
    if (!loaded) {
        if (!fuzz::Same(StoreInto(stateFile, doc), empty))
            std::abort();
        return 0;
    }
    // A document that took the archive is let go when this input is done.
    const fuzz::ClearWhenDone done{loadInto};

    // What loaded stores, loads back and stores to the same bytes.
    const std::span<const BYTE> first = StoreInto(firstFile, doc);
    CSolvaneDoc& again = loadAgain.MakeBare();
    const fuzz::ClearWhenDone doneAgain{loadAgain};
    {
        CMemFile copy(first.data(), UINT(first.size()));
        CArchive ar(&copy, CArchive::load);
        again.Serialize(ar);
        ar.Close();
    }
    if (!fuzz::Same(StoreInto(againFile, again), first))
        std::abort();
    return 0;
}
