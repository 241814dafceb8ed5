// Reads arbitrary bytes as a shape list from the clipboard. Whatever the
// bytes, reading must end in a checked list or an archive error, with
// nothing leaked or freed twice; a list that is taken holds only drawing
// objects, each label belongs to its object, and every link names one of the
// objects. A list taken is written again from a drawing that holds its
// objects, and that list must be taken too.
//
// SOLVANE_WRITE_SEEDS=<folder> writes the seed lists into that folder and
// exits (fuzz/corpus/paste/ was made so).

#include "SanitizerOptions.h"
#include "document/Layer.h"
#include "document/ShapeList.h"
#include "document/SolvaneDoc.h"
#include "kernel/Paint.h"
#include "model/LinkVertex.h"
#include "model/VQArea.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/Exceptions.h"
#include "platform/Language.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

namespace {

void WriteSeed(const std::string& folder, const char* name, const QByteArray& bytes)
{
    const std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
}

// A drawing of one layer at 1:1 with the factory tables.
void MakeDrawing(CSolvaneDoc& doc)
{
    doc.SetFactoryTables();
    auto* layer = new CLayer;
    layer->m_name = "Layer-1";
    layer->m_scaleIndex = 4;
    doc.AppendLayer(layer);
    doc.SetActiveLayerIndex(0);
}

void WriteSeeds(const std::string& folder)
{
    CSolvaneDoc doc;
    MakeDrawing(doc);
    CLayer* layer = doc.GetActiveLayer();

    auto* line = new CVQLineShape(LongPoint{0, 0}, LongPoint{0x100000, 0}, 0);
    layer->m_shapes.Add(line);
    WriteSeed(folder, "line", WriteShapeList(doc, {line}, false));

    // A filled square with a factory pattern and an area label, a line tied
    // to it, and a gradient of the drawing's own.
    auto* square = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
    square->SetShapePoint(0, LongPoint{0, 0});
    square->SetShapePoint(1, LongPoint{0x200000, 0});
    square->SetShapePoint(2, LongPoint{0x200000, 0x200000});
    square->SetShapePoint(3, LongPoint{0, 0x200000});
    square->m_fill.m_kind = kPaintPattern;
    square->m_fill.m_value = 24;
    square->UpdateExtents();
    CGradientPack gradient = doc.Tables().m_gradients[1];
    const int item = doc.Tables().AppendPackedItem(CPackedItem::kGradient, doc.Tables().AddGradient(gradient));
    line->m_pen.m_kind = kPaintPattern;
    line->m_pen.m_value = item;
    auto* label = new CVQArea(true, square);
    label->m_value = "4 sq in";
    layer->m_shapes.Add(square);
    layer->m_shapes.Add(label);
    square->SetAttachedLabel(label);
    layer->m_links.AddTail(new CLinkVertex(3, line, 0));
    layer->m_links.AddTail(new CLinkVertex(3, square, 0));
    WriteSeed(folder, "linked", WriteShapeList(doc, {line, square, label}, true));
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
    static CSolvaneDoc* target = [] {
        auto* doc = new CSolvaneDoc;
        MakeDrawing(*doc);
        return doc;
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ShapeListData list;
    try {
        ReadShapeList(bytes, target, list);
    } catch (const CArchiveException&) {
        if (!list.m_shapes.empty() || !list.m_labels.empty() || !list.m_links.empty())
            std::abort();
        return 0;
    }

    std::unordered_set<const CVQShape*> shapes(list.m_shapes.begin(), list.m_shapes.end());
    for (const CVQShape* shape : list.m_shapes) {
        if (!shape || shape->IsKindOf(RUNTIME_CLASS(CVQDimStr)))
            std::abort();
        if (const CVQDimStr* label = shape->GetAttachedLabel(); label && label->m_pOwner != shape)
            std::abort();
    }
    for (const CLinkVertex* link : list.m_links) {
        if (!shapes.contains(link->Shape()))
            std::abort();
    }

    // Written again from a drawing that holds the objects and their labels.
    CSolvaneDoc doc;
    MakeDrawing(doc);
    CLayer* layer = doc.GetActiveLayer();
    std::vector<CVQShape*> selection;
    for (CVQShape*& shape : list.m_shapes) {
        layer->m_shapes.InsertAt(0, shape);
        selection.push_back(shape);
        shape = nullptr;
    }
    for (CVQDimStr*& label : list.m_labels) {
        layer->m_shapes.InsertAt(0, label);
        label = nullptr;
    }
    for (CLinkVertex*& link : list.m_links) {
        layer->m_links.AddTail(link);
        link = nullptr;
    }
    QByteArray again;
    try {
        again = WriteShapeList(doc, selection, false);
    } catch (const CInvalidArgException&) {
        // A pattern position past the item list: not written.
        return 0;
    }
    ShapeListData second;
    ReadShapeList(again, &doc, second);
    return 0;
}
