#include "document/ShapeList.h"

#include "dims/VQAssocDim.h"
#include "document/Layer.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "kernel/LongRect.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/ShapeKinds.h"
#include "model/VQDimStr.h"
#include "model/VQShape.h"
#include "platform/Archive.h"
#include "platform/DibSection.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <unordered_set>

namespace {

// The smallest step by which a shape list's memory grows while it is
// written (it grows by half of itself when that is more): a list of a few
// objects takes a few kilobytes.
constexpr UINT kListGrowth = 0x1000;

[[noreturn]] void Refuse(const char* why, CArchiveException::Cause cause = CArchiveException::genericException)
{
    throw CArchiveException(cause, why);
}

bool IsKnownResolution(int code)
{
    return code == 72 || code == 28 || code == 86;
}

// Copies made for writing, freed with their labels however writing ends.
struct CopyList {
    std::vector<CVQShape*> shapes;   // backmost first
    ~CopyList()
    {
        for (CVQShape* shape : shapes)
            CVQShape::DeleteCopy(shape);
    }
};

// Every object the shapes stand for: themselves and, for groups, their
// members at any depth.
std::unordered_set<const CVQShape*> Reachable(const std::vector<CVQShape*>& shapes)
{
    std::vector<CVQShape*> all;
    for (CVQShape* shape : shapes)
        shape->CollectShapes(all);
    return {all.begin(), all.end()};
}

} // namespace

ShapeListData::~ShapeListData()
{
    for (CLinkVertex* link : m_links)
        delete link;
    for (CVQShape* shape : m_shapes)
        delete shape;
    for (CVQDimStr* label : m_labels)
        delete label;
}

// ---- writing

QByteArray WriteShapeList(const CSolvaneDoc& doc, const std::vector<CVQShape*>& selection, bool extentsCorner)
{
    const CLayer* layer = doc.GetActiveLayer();

    LongPoint reference{0, 0};
    if (!extentsCorner && selection.size() == 1) {
        reference = selection.front()->GetDatum();
    } else {
        LongRect extents = kEmptyStartLongRect;
        for (const CVQShape* shape : selection)
            extents.UnionRect(shape->GetExtents());
        reference = extents.GetCorner(0);
    }

    // The links among the objects that travel, then without the groups
    // that lost their partners.
    CLinkVertexList links;
    if (layer) {
        const std::unordered_set<const CVQShape*> travelling = Reachable(selection);
        for (const CLinkVertex* link : layer->m_links) {
            if (link->Shape() && travelling.contains(link->Shape()))
                links.AddTail(new CLinkVertex(*link));
        }
        links.RemoveOrphans();
    }

    std::vector<CVQShape*> sorted = selection;
    if (layer)
        layer->SortByStackingOrder(sorted, false);
    else
        sorted.clear();

    std::array<int, kShapeListPatternSlots> used{};
    CopyList copies;
    for (CVQShape* shape : sorted) {
        // Dimension texts and area labels travel inside their objects only.
        if (IsShapeKind<CVQDimStr>(*shape))
            continue;
        std::unique_ptr<CVQShape> copy = shape->CreateCopy();
        if (!copy)
            continue;
        copy->ReplaceInLinks(links, shape);
        copy->ResolvePaletteColors(doc.Tables(), false);
        copy->MarkUsedPatterns(doc.Tables(), used);
        // Gathered front first and turned round after: one insertion at the
        // front per object would shift all gathered before it.
        copies.shapes.push_back(copy.release());
    }
    std::reverse(copies.shapes.begin(), copies.shapes.end());
    // Links still naming an object that did not travel as a copy go.
    {
        const std::unordered_set<const CVQShape*> copied = Reachable(copies.shapes);
        CLinkVertexList kept;
        for (const CLinkVertex* link : links) {
            if (link->Shape() && copied.contains(link->Shape()))
                kept.AddTail(new CLinkVertex(*link));
        }
        kept.RemoveOrphans();
        links.DeleteAll();
        for (const CLinkVertex* link : kept)
            links.AddTail(new CLinkVertex(*link));
    }

    // Stored without a document: the current form of every record.
    CMemFile file(kListGrowth);
    CArchive ar(&file, CArchive::store, 4096);
    ar << std::int32_t(doc.Resolution());
    ar << std::int32_t(layer ? layer->m_scaleIndex : doc.DefaultLayerScale());
    ar << reference.x << reference.y;

    int marked = 0;
    for (int mark : used)
        marked += mark != 0 ? 1 : 0;
    ar << std::int32_t(marked);
    for (size_t i = 0; i < used.size(); ++i) {
        if (!used[i])
            continue;
        if (i >= doc.Tables().m_packedItems.size())
            throw CInvalidArgException("pattern position beyond the item list");
        ar << std::int32_t(i) << doc.Tables().m_packedItems[i];
    }

    ar << std::int32_t(copies.shapes.size());
    for (const CVQShape* copy : copies.shapes)
        ar.WriteObject(copy);
    links.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// ---- reading

void ReadShapeList(const QByteArray& bytes, CVersionDoc* doc, ShapeListData& out)
{
    ShapeListData list;
    std::vector<CObject*> unowned;
    auto freeUnowned = [&unowned] {
        for (CObject* object : unowned)
            delete object;
        unowned.clear();
    };
    bool linksCut = false;
    try {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load, 4096);
        ar.m_pDocument = doc;

        ar >> list.m_resolution >> list.m_scaleIndex >> list.m_reference.x >> list.m_reference.y;
        if (!IsKnownResolution(list.m_resolution))
            Refuse("unknown resolution");
        const bool english = list.m_resolution != 28;
        if (list.m_scaleIndex != kCustomScale && (list.m_scaleIndex < 1 || list.m_scaleIndex > ScaleTableLast(english)))
            Refuse("scale index out of range");

        std::int32_t patterns = 0;
        ar >> patterns;
        if (patterns < 0 || patterns > kShapeListPatternSlots)
            Refuse("pattern count out of range");
        ar.CheckCount(ULONGLONG(patterns), 8);
        std::array<bool, kShapeListPatternSlots> seen{};
        list.m_patterns.reserve(size_t(patterns));
        for (std::int32_t i = 0; i < patterns; ++i) {
            ShapeListPattern& entry = list.m_patterns.emplace_back();
            ar >> entry.sourceIndex;
            if (entry.sourceIndex < 0 || entry.sourceIndex >= kShapeListPatternSlots)
                Refuse("pattern position out of range", CArchiveException::badIndex);
            if (seen[size_t(entry.sourceIndex)])
                Refuse("pattern position given twice", CArchiveException::badIndex);
            seen[size_t(entry.sourceIndex)] = true;
            ar >> entry.item;
        }

        std::int32_t objects = 0;
        ar >> objects;
        if (objects < 0)
            Refuse("negative object count");
        ar.CheckCount(ULONGLONG(objects), 2);
        list.m_shapes.reserve(size_t(objects));
        for (std::int32_t i = 0; i < objects; ++i) {
            auto* shape = static_cast<CVQShape*>(ar.ReadObject(RUNTIME_CLASS(CVQShape)));
            if (!shape)
                Refuse("empty object", CArchiveException::badClass);
            list.m_shapes.push_back(shape);
            if (IsShapeKind<CVQDimStr>(*shape))
                Refuse("label without its object", CArchiveException::badClass);
        }

        // Data that ends before or inside its links holds none.
        try {
            SerializeObjects(ar, list.m_links);
        } catch (const CArchiveException& e) {
            if (e.m_cause != CArchiveException::endOfFile)
                throw;
            for (CLinkVertex* link : list.m_links)
                delete link;
            list.m_links.clear();
            linksCut = true;
        }
        ar.Close();
        unowned = ar.TakeUnownedObjects();
    } catch (...) {
        // The archive freed what it read only as references (labels); the
        // objects stay to be freed here, without their labels.
        freeUnowned();
        throw;
    }

    try {
        // Each label belongs to one of the objects and is read only as a
        // reference; members of groups carry none.
        std::unordered_set<const CVQShape*> members = Reachable(list.m_shapes);
        members.insert(list.m_shapes.begin(), list.m_shapes.end());
        std::unordered_set<const CObject*> loose(unowned.begin(), unowned.end());
        for (CVQShape* shape : list.m_shapes) {
            CVQDimStr* label = shape->GetAttachedLabel();
            if (!label)
                continue;
            if (!loose.contains(label))
                Refuse("label shared or standing alone", CArchiveException::badIndex);
            if (label->m_pOwner && label->m_pOwner != shape)
                Refuse("label of another object", CArchiveException::badIndex);
            if (label->GetAttachedLabel())
                Refuse("label with a label", CArchiveException::badIndex);
            loose.erase(label);
            label->m_pOwner = shape;
        }
        // Whatever else was read only as a reference is no part of the list:
        // after links that end early, their last link.
        for (const CObject* object : loose) {
            if (!(linksCut && object->IsKindOf(RUNTIME_CLASS(CLinkVertex))))
                Refuse("object outside the list", CArchiveException::badIndex);
        }
        for (const CLinkVertex* link : list.m_links) {
            const CVQShape* shape = link ? link->Shape() : nullptr;
            if (!shape || !members.contains(shape))
                Refuse("link to an object outside the list", CArchiveException::badIndex);
            const int vertices = std::max(shape->GetNumShapePoints(), shape->GetNumHandles());
            // Radial dimensions and centre marks are tied to the whole object.
            const bool wholeObject = link->m_vertex == kWholeObjectVertex && link->m_key > 0;
            if (!wholeObject && (link->m_vertex < 0 || link->m_vertex >= vertices))
                Refuse("link vertex out of range", CArchiveException::badIndex);
        }
        // Labels are now owned with their objects, the rest goes.
        std::vector<CObject*> rest;
        for (CObject* object : unowned) {
            if (loose.contains(object))
                rest.push_back(object);
            else
                list.m_labels.push_back(static_cast<CVQDimStr*>(object));
        }
        unowned.clear();
        for (CObject* object : rest)
            delete object;
    } catch (...) {
        // The labels go here; the objects' destructors leave them alone.
        freeUnowned();
        throw;
    }

    out.m_resolution = list.m_resolution;
    out.m_scaleIndex = list.m_scaleIndex;
    out.m_reference = list.m_reference;
    out.m_patterns = std::move(list.m_patterns);
    out.m_shapes = std::move(list.m_shapes);
    out.m_labels = std::move(list.m_labels);
    out.m_links = std::move(list.m_links);
    list.m_shapes.clear();
    list.m_labels.clear();
    list.m_links.clear();
}

// ---- pictures

namespace {
const QString kPngMimeType = QStringLiteral("image/png");
}

bool HasClipboardImage(const QMimeData& mime)
{
    return mime.hasFormat(kPngMimeType);
}

bool ReadClipboardImage(const QMimeData& mime, Dib& out, ClipboardImageProblem* problem)
{
    ClipboardImageProblem none = ClipboardImageProblem::None;
    ClipboardImageProblem& why = problem ? *problem : none;
    why = ClipboardImageProblem::None;
    const QString& kPng = kPngMimeType;
    if (!mime.hasFormat(kPng))
        return false;
    why = ClipboardImageProblem::Unreadable;
    QByteArray data = mime.data(kPng);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(false);
    const QSize stated = reader.size();
    if (!stated.isValid() || stated.width() < 1 || stated.height() < 1)
        return false;
    if (stated.width() > kMaxDibSide || stated.height() > kMaxDibSide
        || std::int64_t(stated.width()) * stated.height() > kMaxDibPixels) {
        why = ClipboardImageProblem::TooLarge;
        return false;
    }
    // The reader's own limit on the memory of one picture (128 MB) stands
    // below the largest bitmap (2^26 pixels of up to 8 bytes as the reader
    // holds them): the stated size was checked against the bitmap's limits
    // above, and the reader may take what they allow.
    constexpr std::int64_t kLargestReadBytes = std::int64_t(kMaxDibPixels) * 8;
    reader.setAllocationLimit(int(kLargestReadBytes >> 20) + 1);
    QImage image;
    if (!reader.read(&image) || image.size() != stated)
        return false;
    Dib dib = Dib::FromImage(image);
    if (dib.Width() != stated.width() || dib.Height() != stated.height())
        return false;
    out = std::move(dib);
    why = ClipboardImageProblem::None;
    return true;
}

bool PlacedImageFrame(const LongPoint& at, int width, int height, LongRect& out)
{
    if (width < 1 || height < 1 || width > kMaxDibSide || height > kMaxDibSide)
        return false;
    const std::int64_t right = std::int64_t(at.x) + std::int64_t(width) * 0x10000;
    const std::int64_t bottom = std::int64_t(at.y) + std::int64_t(height) * 0x10000;
    if (right > INT32_MAX || bottom > INT32_MAX)
        return false;
    out = LongRect{at.x, at.y, Fixed(right), Fixed(bottom)};
    return true;
}
