// Bringing back an undo level by changing the few objects it differs in.

#include "undo/UndoPatch.h"

#include "dims/VQAngularDim.h"
#include "dims/VQAssocDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "document/ArchivedViewFields.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/ArcEdge.h"
#include "model/BezierEdge.h"
#include "model/Edge.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQDimStr.h"
#include "model/VQEllipse.h"
#include "model/VQFillShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQShape.h"
#include "model/VQText.h"
#include "platform/ArchiveTags.h"
#include "platform/ClassList.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/LargeBlock.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>

namespace {

constexpr int kArchiveBufferSize = 4096;
// How many elements past the first that differs are tried one by one for
// the end of a run of removed objects.
constexpr std::size_t kRemovalLookahead = 64;

// The offset of the first byte where a and b differ, or n.
std::size_t FirstDifference(const char* a, const char* b, std::size_t n)
{
    constexpr std::size_t kBlock = 4096;
    std::size_t i = 0;
    while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock) == 0)
        i += kBlock;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Whether the object, written on its own, gives the bytes that end its
// record (those after its tag) and writes no other object: then the record
// holds the object alone and reading it gave the object the record stands
// for.
bool StoresAsRecorded(CVQShape& shape, const char* record, std::size_t length)
{
    CMemFile file(256);
    CArchive ar(&file, CArchive::store, kArchiveBufferSize);
    shape.Serialize(ar);
    if (!ar.StoredObjects().empty())
        return false;
    ar.Close();
    const QByteArray& body = file.GetBytes();
    const std::size_t size = std::size_t(body.size());
    return size < length && std::memcmp(body.constData(), record + (length - size), size) == 0;
}

}  // namespace

const std::vector<const CRuntimeClass*>& SnapshotClasses()
{
    return SerializableClasses();
}

const std::vector<std::pair<DWORD, const CRuntimeClass*>>& SnapshotClassIndices()
{
    static const std::vector<std::pair<DWORD, const CRuntimeClass*>> indices = [] {
        std::vector<std::pair<DWORD, const CRuntimeClass*>> out;
        DWORD index = 1;
        for (const CRuntimeClass* cls : SnapshotClasses())
            out.emplace_back(index++, cls);
        return out;
    }();
    return indices;
}

const std::vector<const CRuntimeClass*>& SnapshotClassesReadApart()
{
    // Their reading touches nothing but the object, the archive, the
    // document's version (read only) and the locked table of bitmaps (a pen
    // or fill with a pattern bitmap), whose handles only name the bitmaps.
    // Text, dimensions, pictures and the rest are read by the calling thread.
    static const std::vector<const CRuntimeClass*> classes = {
        RUNTIME_CLASS(CVQShape),          RUNTIME_CLASS(CVQFillShape),     RUNTIME_CLASS(CVQLineShape),
        RUNTIME_CLASS(CVQParallelLine),   RUNTIME_CLASS(CVQRectangle),     RUNTIME_CLASS(CVQRndRectangle),
        RUNTIME_CLASS(CVQEllipse),        RUNTIME_CLASS(CVQCircle),        RUNTIME_CLASS(CVQArcShape),
        RUNTIME_CLASS(CVQPolygonShape),   RUNTIME_CLASS(CVQBezierShape),   RUNTIME_CLASS(CVQCubicShape),
        RUNTIME_CLASS(CVQParallelPolygon), RUNTIME_CLASS(CVQMetaPolyShape), RUNTIME_CLASS(CVQGroupShape),
        RUNTIME_CLASS(CEdge),             RUNTIME_CLASS(CArcEdge),         RUNTIME_CLASS(CBezierEdge),
    };
    return classes;
}

const std::vector<const CRuntimeClass*>& SnapshotPartClasses()
{
    // Those read apart, and text, pictures and dimensions: each one's
    // Serialize, storing, only reads the object and what it owns (strings,
    // points, styled text, nested objects of these classes), and bitmaps
    // through the table's lock; none keeps a cache or a count.
    static const std::vector<const CRuntimeClass*> classes = [] {
        std::vector<const CRuntimeClass*> out = SnapshotClassesReadApart();
        out.insert(out.end(), {RUNTIME_CLASS(CVQText), RUNTIME_CLASS(CVQBitmap), RUNTIME_CLASS(CVQDimStr),
                               RUNTIME_CLASS(CVQDimLine), RUNTIME_CLASS(CVQAssocDim), RUNTIME_CLASS(CVQLineDim),
                               RUNTIME_CLASS(CVQAngularDim), RUNTIME_CLASS(CVQRadialDim), RUNTIME_CLASS(CVQCenterDim)});
        return out;
    }();
    return classes;
}

CSnapshotLayout::Tables& CSnapshotLayout::Spare()
{
    thread_local Tables spare;
    return spare;
}

CSnapshotLayout::CSnapshotLayout(const CSolvaneDoc& doc, const std::vector<const CRuntimeClass*>& declared)
    : m_declared(declared)
{
    std::size_t objects = 0;
    for (const CLayer* layer : doc.Layers())
        if (layer)
            objects += std::size_t(layer->m_shapes.GetSize());
    Tables& spare = Spare();
    m_elements.swap(spare.elements);
    m_stored.swap(spare.stored);
    m_elements.clear();
    m_stored.clear();
    if (m_elements.capacity() < objects) {
        m_elements = std::vector<Element>();
        m_elements.reserve(objects + objects / 8);
        AdviseLargeBlock(m_elements.data(), m_elements.capacity() * sizeof(Element));
    }
    if (m_stored.capacity() < objects + declared.size() + 64) {
        m_stored = std::vector<CObject*>();
        m_stored.reserve(objects + objects / 8 + declared.size() + 64);
        AdviseLargeBlock(m_stored.data(), m_stored.capacity() * sizeof(CObject*));
    }
    m_referenced.reserve(objects + declared.size() + 64);
    // The declared classes take the first indices.
    for (const CRuntimeClass* cls : declared) {
        m_stored.push_back(nullptr);
        m_classes.emplace_back(DWORD(m_stored.size()), cls);
    }
}

CSnapshotLayout::~CSnapshotLayout()
{
    Tables& spare = Spare();
    // The larger tables stay: the drawing that made them is the one whose
    // steps come next.
    if (m_elements.capacity() >= spare.elements.capacity())
        spare.elements.swap(m_elements);
    if (m_stored.capacity() >= spare.stored.capacity())
        spare.stored.swap(m_stored);
}

void CSnapshotLayout::NoteArrayStart(ULONGLONG begin)
{
    LayerSpan& span = m_layers.back();
    if (m_elements.size() != span.first)
        return;
    // The count stands right before the first element.
    span.countBytes = DWORD(CountTagLength(DWORD(m_openLayer->m_shapes.GetSize())));
    if (begin < span.countBytes)
        m_usable = false;
    span.countAt = begin - span.countBytes;
}

void CSnapshotLayout::ObjectBegins(const CObject* object, DWORD index, ULONGLONG begin, DWORD firstIndex)
{
    // Every index is handed out in order, from the first: a class's just
    // before its first object's.
    if (m_stored.size() + 1 != firstIndex)
        m_usable = false;
    if (index != firstIndex) {
        m_classes.emplace_back(firstIndex, object->GetRuntimeClass());
        m_stored.push_back(nullptr);
    }
    m_stored.push_back(const_cast<CObject*>(object));
    if (m_stored.size() != index)
        m_usable = false;
    ++m_depth;
    if (m_depth == 1) {
        // A layer of the document; anything else at the top holds no
        // array this layout follows.
        m_openLayer = nullptr;
        if (object->IsKindOf(RUNTIME_CLASS(CLayer))) {
            m_openLayer = static_cast<const CLayer*>(object);
            m_arrayLeft = std::size_t(m_openLayer->m_shapes.GetSize());
            LayerSpan span;
            span.layer = m_openLayer;
            span.first = span.end = m_elements.size();
            span.arrayEndIndex = DWORD(m_stored.size() + 1);
            m_layers.push_back(span);
        }
        return;
    }
    if (m_depth == 2 && m_openLayer && m_arrayLeft > 0 && !m_openElementObject) {
        NoteArrayStart(begin);
        Element e;
        e.begin = begin;
        e.firstIndex = firstIndex;
        e.classFirst = index != firstIndex;
        e.standalone = true;
        m_elements.push_back(e);
        m_openElementObject = object;
        return;
    }
    // An object written inside an element: the element does not stand alone.
    if (m_openElementObject)
        m_elements.back().standalone = false;
}

void CSnapshotLayout::ObjectEnds(const CObject* object, ULONGLONG end, DWORD nextIndex)
{
    if (m_depth == 2 && object == m_openElementObject) {
        Element& e = m_elements.back();
        if (end - e.begin > 0xFFFFFFFFull)
            m_usable = false;
        e.length = DWORD(end - e.begin);
        e.indexCount = nextIndex - e.firstIndex;
        if (e.indexCount != (e.classFirst ? 2u : 1u))
            e.standalone = false;
        m_openElementObject = nullptr;
        --m_arrayLeft;
        m_layers.back().arrayEnd = end;
        m_layers.back().arrayEndIndex = nextIndex;
    } else if (m_depth == 1 && m_openLayer) {
        m_layers.back().end = m_elements.size();
        if (m_arrayLeft != 0)
            m_usable = false;
        m_openLayer = nullptr;
    }
    --m_depth;
}

void CSnapshotLayout::TakeEvents(const CArchiveStoreEvent* events, std::size_t count, ULONGLONG positionShift,
                                 DWORD indexShift)
{
    for (std::size_t i = 0; i < count;) {
        const CArchiveStoreEvent& b = events[i];
        // An element of the open array after its first, of a class declared,
        // with nothing written inside it: noted here as ObjectBegins and
        // ObjectEnds would note it. Anything else goes through them.
        if (i + 1 < count && b.index != 0 && b.index == b.value && events[i + 1].index == 0
            && events[i + 1].object == b.object && m_depth == 1 && m_openLayer && m_arrayLeft > 0
            && !m_openElementObject && m_elements.size() != m_layers.back().first) {
            const DWORD index = b.index + indexShift;
            if (m_stored.size() + 1 != index)
                m_usable = false;
            m_stored.push_back(const_cast<CObject*>(b.object));
            Element e;
            e.begin = b.at + positionShift;
            const ULONGLONG end = events[i + 1].at + positionShift;
            const DWORD next = events[i + 1].value + indexShift;
            if (end - e.begin > 0xFFFFFFFFull)
                m_usable = false;
            e.length = DWORD(end - e.begin);
            e.firstIndex = index;
            e.indexCount = next - index;
            e.classFirst = false;
            e.standalone = e.indexCount == 1;
            m_elements.push_back(e);
            --m_arrayLeft;
            LayerSpan& span = m_layers.back();
            span.arrayEnd = end;
            span.arrayEndIndex = next;
            i += 2;
            continue;
        }
        if (b.index)
            ObjectBegins(b.object, b.index + indexShift, b.at + positionShift, b.value + indexShift);
        else
            ObjectEnds(b.object, b.at + positionShift, b.value + indexShift);
        ++i;
    }
}

bool CSnapshotLayout::SameAs(const CSnapshotLayout& other) const
{
    const auto sameElement = [](const Element& a, const Element& b) {
        return a.begin == b.begin && a.length == b.length && a.firstIndex == b.firstIndex
            && a.indexCount == b.indexCount && a.classFirst == b.classFirst && a.standalone == b.standalone;
    };
    const auto sameSpan = [](const LayerSpan& a, const LayerSpan& b) {
        return a.layer == b.layer && a.first == b.first && a.end == b.end && a.countAt == b.countAt
            && a.countBytes == b.countBytes && a.arrayEnd == b.arrayEnd && a.arrayEndIndex == b.arrayEndIndex;
    };
    const auto sameReference = [](const Reference& a, const Reference& b) {
        return a.begin == b.begin && a.index == b.index && a.length == b.length;
    };
    return std::equal(m_elements.begin(), m_elements.end(), other.m_elements.begin(), other.m_elements.end(),
                      sameElement)
        && m_stored == other.m_stored
        && std::equal(m_layers.begin(), m_layers.end(), other.m_layers.begin(), other.m_layers.end(), sameSpan)
        && m_classes == other.m_classes && m_declared == other.m_declared && m_referenced == other.m_referenced
        && std::equal(m_references.begin(), m_references.end(), other.m_references.begin(),
                      other.m_references.end(), sameReference)
        && m_depth == other.m_depth && m_openLayer == other.m_openLayer && m_arrayLeft == other.m_arrayLeft
        && m_openElementObject == other.m_openElementObject && m_usable == other.m_usable;
}

void CSnapshotLayout::ReferenceWritten(const CObject* object, DWORD index, ULONGLONG begin, ULONGLONG end)
{
    (void)object;
    m_references.push_back({begin, index, DWORD(end - begin)});
    if (index >= m_referenced.size())
        m_referenced.resize(std::max<std::size_t>(index + 1, m_referenced.size() * 2));
    m_referenced[index] = true;
    if (m_depth == 1 && m_openLayer && m_arrayLeft > 0) {
        // An object of the array written before (by another object that
        // holds it): its place is kept as it is or the level is rebuilt.
        NoteArrayStart(begin);
        Element e;
        e.begin = begin;
        e.length = DWORD(end - begin);
        m_elements.push_back(e);
        --m_arrayLeft;
        m_layers.back().arrayEnd = end;
        return;
    }
    if (m_openElementObject)
        m_elements.back().standalone = false;
}

bool CSnapshotLayout::Finish(const CSolvaneDoc& doc)
{
    if (m_depth != 0 || m_openElementObject || m_layers.size() != doc.Layers().size())
        m_usable = false;
    for (std::size_t i = 0; m_usable && i < m_layers.size(); ++i) {
        const LayerSpan& span = m_layers[i];
        if (span.layer != doc.Layers()[i] || span.end - span.first != std::size_t(span.layer->m_shapes.GetSize()))
            m_usable = false;
    }
    return m_usable;
}

void CSnapshotLayout::Patch::Discard()
{
    for (Change& c : changes)
        delete c.fresh;
    changes.clear();
    for (CObject* stray : strays)
        delete stray;
    strays.clear();
    selected.clear();
}

bool CSnapshotLayout::Compare(CSolvaneDoc& doc, const QByteArray& present, std::size_t documentBytes,
                              const std::vector<CObject*>& stored, const QByteArray& target, Patch& patch) const
{
    patch = Patch();
    if (!m_usable || std::size_t(present.size()) < documentBytes)
        return false;
    const char* was = present.constData();
    const char* level = target.constData();
    const std::size_t levelSize = std::size_t(target.size());
    const std::size_t most = std::max<std::size_t>(64, m_elements.size() / kMaxReplacedShare);

    CMemFile file(reinterpret_cast<const BYTE*>(level), levelSize, kArchiveBufferSize);
    const auto refuse = [&patch] {
        patch.Discard();
        return false;
    };
    // The level's count of each layer's array (the present one until its
    // bytes differ), and how many elements the changes so far add to it
    // (less those they remove).
    std::vector<std::int64_t> wanted(m_layers.size());
    std::vector<std::int64_t> added(m_layers.size(), 0);
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        wanted[i] = std::int64_t(m_layers[i].end - m_layers[i].first);
    const auto balanced = [&](std::size_t i) {
        return std::int64_t(m_layers[i].end - m_layers[i].first) + added[i] == wanted[i];
    };
    // For each change, its place in the table of indices: the object's own
    // slot when it is replaced or removed, the slot an added object goes
    // before.
    std::vector<std::size_t> tablePlaces;
    // The present index each added object goes before, and each removed
    // object's: how far the changes so far move an index.
    std::vector<DWORD> addedBefore;
    std::vector<DWORD> removedIndices;
    const auto moved = [&](DWORD index) {
        return std::int64_t(std::upper_bound(addedBefore.begin(), addedBefore.end(), index) - addedBefore.begin())
            - std::int64_t(std::lower_bound(removedIndices.begin(), removedIndices.end(), index)
                           - removedIndices.begin());
    };

    // The level's record at from, read as one object standing alone that
    // stores as recorded; null otherwise.
    const auto readAt = [&](std::size_t from, std::size_t& length) -> CVQShape* {
        if (from >= levelSize)
            return nullptr;
        file.Seek(LONGLONG(from), CFile::begin);
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        ar.m_pDocument = &doc;
        ar.DeclareClasses(m_declared);
        const DWORD first = ar.NextLoadIndex();
        std::unique_ptr<CVQShape> fresh(ar.ReadObject<CVQShape>());
        if (!fresh || ar.NextLoadIndex() != first + 1)
            return nullptr;
        ar.Flush();
        length = std::size_t(file.GetPosition()) - from;
        ar.Close();
        if (!StoresAsRecorded(*fresh, level + from, length))
            return nullptr;
        return fresh.release();
    };
    // Whether the present element (holding old) may be replaced or removed.
    const auto mayGo = [&](const Element& e, const CVQShape* old) {
        const DWORD index = e.firstIndex;
        return e.standalone && !e.classFirst && index >= 1 && index <= stored.size()
            && !(index < m_referenced.size() && m_referenced[index]) && stored[index - 1] == old;
    };
    try {
        // Where the level's bytes are against the present ones: shifted by
        // the lengths of what the changes so far put in and took out.
        std::ptrdiff_t shift = 0;
        std::size_t at = 0;
        std::size_t next = 0;
        std::size_t span = 0;
        std::size_t nextReference = 0;
        for (;;) {
            const std::size_t want = documentBytes - at;
            const std::size_t there = std::size_t(std::ptrdiff_t(at) + shift);
            const std::size_t have = there <= levelSize ? levelSize - there : 0;
            const std::size_t same = FirstDifference(was + at, level + there, std::min(want, have));
            if (same == want)
                break;
            const std::size_t differs = at + same;
            // The view's values: the rulers and the zoom stay as they are,
            // the previous zoom and scroll come from the level.
            if (shift == 0) {
                if (const std::size_t end = ArchivedViewFieldEnd(differs)) {
                    patch.doc = &doc;
                    if (std::size_t(patch.viewHead.size()) < end)
                        patch.viewHead = target.left(qsizetype(end));
                    at = end;
                    continue;
                }
            }
            // A back-reference: the same object under the index the
            // changes before it give.
            while (nextReference < m_references.size()
                   && m_references[nextReference].begin + m_references[nextReference].length <= differs)
                ++nextReference;
            if (nextReference < m_references.size() && m_references[nextReference].begin <= differs) {
                const Reference& r = m_references[nextReference];
                const std::size_t from = std::size_t(std::ptrdiff_t(r.begin) + shift);
                DWORD index = 0;
                std::size_t length = 0;
                if (from < levelSize && ReadBackReferenceTag(level + from, levelSize - from, index, length)
                    && std::int64_t(index) == std::int64_t(r.index) + moved(r.index)) {
                    shift += std::ptrdiff_t(length) - std::ptrdiff_t(r.length);
                    at = std::size_t(r.begin) + r.length;
                    ++nextReference;
                    continue;
                }
            }
            if (patch.changes.size() >= most)
                return refuse();
            // The layer whose array (with its count) holds the place; those
            // before it are done with, and must have come out whole.
            while (span < m_layers.size()
                   && (m_layers[span].countBytes == 0 || m_layers[span].arrayEnd < differs)) {
                if (!balanced(span))
                    return refuse();
                ++span;
            }
            // A difference outside the arrays (the document's values, a
            // layer's, a link): rebuilt.
            if (span == m_layers.size() || differs < m_layers[span].countAt)
                return refuse();
            const LayerSpan& layer = m_layers[span];
            auto* const owner = const_cast<CLayer*>(layer.layer);
            const std::int64_t presentCount = std::int64_t(layer.end - layer.first);

            if (differs < layer.countAt + layer.countBytes) {
                // The array's count: the level's tells how many elements
                // the changes must come to.
                const std::size_t from = std::size_t(std::ptrdiff_t(layer.countAt) + shift);
                DWORD levelCount = 0;
                std::size_t bytes = 0;
                if (from > levelSize || !ReadCountTag(level + from, levelSize - from, levelCount, bytes))
                    return refuse();
                const std::int64_t count = levelCount;
                if (std::max(count, presentCount) - std::min(count, presentCount) > std::int64_t(most))
                    return refuse();
                wanted[span] = count;
                shift += std::ptrdiff_t(bytes) - std::ptrdiff_t(layer.countBytes);
                at = std::size_t(layer.countAt) + layer.countBytes;
                continue;
            }

            next = std::max(next, layer.first);
            while (next < layer.end && m_elements[next].begin + m_elements[next].length <= differs)
                ++next;
            // How many more elements the level's array holds than the
            // present one with the changes so far.
            const std::int64_t need = wanted[span] - (presentCount + added[span]);
            const int position = int(next - layer.first);
            // An object the level adds at this place, read at from, before
            // the object the present index beforeIndex names; the present
            // bytes go on at presentAt.
            const auto addFrom = [&](std::size_t from, DWORD beforeIndex, std::size_t presentAt) {
                std::size_t length = 0;
                CVQShape* fresh = readAt(from, length);
                if (!fresh)
                    return false;
                patch.changes.push_back({owner, position, nullptr, fresh});
                tablePlaces.push_back(beforeIndex - 1);
                addedBefore.push_back(beforeIndex);
                ++added[span];
                shift += std::ptrdiff_t(length);
                at = presentAt;
                return true;
            };
            if (next == layer.end) {
                // Past the last element: objects the level adds at the end.
                if (differs != layer.arrayEnd || need <= 0
                    || !addFrom(std::size_t(std::ptrdiff_t(layer.arrayEnd) + shift), layer.arrayEndIndex,
                                std::size_t(layer.arrayEnd)))
                    return refuse();
                continue;
            }
            const Element& e = m_elements[next];
            if (e.begin > differs)
                return refuse();
            const std::size_t from = std::size_t(std::ptrdiff_t(e.begin) + shift);
            if (need > 0) {
                // One before this element (which needs an index of its own
                // to be placed in the table).
                if (e.firstIndex == 0 || !addFrom(from, e.firstIndex, std::size_t(e.begin)))
                    return refuse();
                continue;
            }
            CVQShape* const old = owner->m_shapes[position];
            if (!mayGo(e, old))
                return refuse();
            if (need < 0) {
                // Objects the level lacks: the first later element (or the
                // array's end) whose bytes stand where this one's do tells
                // how many go. Close ones are tried first, then all that may
                // go at once.
                const std::size_t mostGone = std::size_t(-need);
                const auto startOf = [&](std::size_t k) {
                    return std::size_t(k < layer.end ? m_elements[k].begin : layer.arrayEnd);
                };
                const auto standsHere = [&](std::size_t k) {
                    if (k > layer.end || from > levelSize)
                        return false;
                    const std::size_t begin = startOf(k);
                    std::size_t n = k < layer.end ? m_elements[k].length
                                                  : std::min<std::size_t>(64, documentBytes - begin);
                    // Up to the first back-reference, whose index the
                    // removals may move: the walk compares it later.
                    const auto reference = std::lower_bound(
                        m_references.begin(), m_references.end(), ULONGLONG(begin),
                        [](const Reference& r, ULONGLONG at) { return r.begin < at; });
                    if (reference != m_references.end() && reference->begin < begin + n)
                        n = std::size_t(reference->begin) - begin;
                    if (n == 0 || n > levelSize - from)
                        return false;
                    return std::memcmp(level + from, was + begin, n) == 0;
                };
                std::size_t until = 0;
                for (std::size_t k = next + 1; k <= next + std::min(mostGone, kRemovalLookahead); ++k) {
                    if (standsHere(k)) {
                        until = k;
                        break;
                    }
                }
                if (until == 0 && mostGone > kRemovalLookahead && standsHere(next + mostGone))
                    until = next + mostGone;
                if (until != 0) {
                    for (std::size_t k = next; k < until; ++k) {
                        const Element& gone = m_elements[k];
                        CVQShape* const shape = owner->m_shapes[int(k - layer.first)];
                        if (!mayGo(gone, shape) || patch.changes.size() >= most)
                            return refuse();
                        patch.changes.push_back({owner, int(k - layer.first), shape, nullptr});
                        tablePlaces.push_back(gone.firstIndex - 1);
                        removedIndices.push_back(gone.firstIndex);
                    }
                    added[span] -= std::int64_t(until - next);
                    shift = std::ptrdiff_t(from) - std::ptrdiff_t(startOf(until));
                    at = startOf(until);
                    next = until;
                    continue;
                }
            }
            // The object the level holds in this one's place.
            std::size_t length = 0;
            CVQShape* fresh = readAt(from, length);
            if (!fresh)
                return refuse();
            patch.changes.push_back({owner, position, old, fresh});
            tablePlaces.push_back(e.firstIndex - 1);
            shift += std::ptrdiff_t(length) - std::ptrdiff_t(e.length);
            at = std::size_t(e.begin) + e.length;
            ++next;
        }
        for (std::size_t i = span; i < m_layers.size(); ++i)
            if (!balanced(i))
                return refuse();

        // The level's selection, read against the drawing as it will be:
        // none needs no table.
        const std::size_t selectionAt = std::size_t(std::ptrdiff_t(documentBytes) + shift);
        if (selectionAt + 2 > levelSize)
            return refuse();
        if (level[selectionAt] == 0 && level[selectionAt + 1] == 0 && selectionAt + 2 == levelSize)
            return true;
        std::vector<CObject*> spliced;
        if (!patch.changes.empty()) {
            spliced.reserve(stored.size() + patch.changes.size());
            AdviseLargeBlock(spliced.data(), spliced.capacity() * sizeof(CObject*));
            std::size_t copied = 0;
            for (std::size_t i = 0; i < patch.changes.size(); ++i) {
                const Change& c = patch.changes[i];
                const std::size_t slot = tablePlaces[i];
                if (slot < copied || slot > stored.size())
                    return refuse();
                spliced.insert(spliced.end(), stored.begin() + std::ptrdiff_t(copied),
                               stored.begin() + std::ptrdiff_t(slot));
                copied = slot;
                if (c.fresh)
                    spliced.push_back(c.fresh);
                if (c.old)
                    copied = slot + 1;
            }
            spliced.insert(spliced.end(), stored.begin() + std::ptrdiff_t(copied), stored.end());
        }
        const std::vector<CObject*>& table = patch.changes.empty() ? stored : spliced;
        file.Seek(LONGLONG(selectionAt), CFile::begin);
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        ar.m_pDocument = &doc;
        ar.ContinueWith(table, DWORD(table.size() + 1), m_classes);
        SerializeObjectRefs(ar, patch.selected);
        ar.Close();
        patch.strays = ar.TakeUnownedObjects();
    } catch (const CException&) {
        return refuse();
    } catch (const std::bad_alloc&) {
        return refuse();
    }
    return true;
}

namespace {
std::atomic<std::size_t> s_applied{0};
}  // namespace

std::size_t CSnapshotLayout::AppliedCount()
{
    return s_applied.load(std::memory_order_relaxed);
}

void CSnapshotLayout::Apply(const Patch& patch)
{
    s_applied.fetch_add(1, std::memory_order_relaxed);
    // Objects replaced keep their places; each layer's additions and
    // removals then go in one pass over its array.
    for (const Change& c : patch.changes)
        if (c.old && c.fresh)
            c.layer->m_shapes.SetAt(c.position, c.fresh);
    std::vector<std::pair<int, CVQShape*>> splice;
    for (std::size_t i = 0; i < patch.changes.size();) {
        CLayer* const layer = patch.changes[i].layer;
        splice.clear();
        for (; i < patch.changes.size() && patch.changes[i].layer == layer; ++i) {
            const Change& c = patch.changes[i];
            if (!(c.old && c.fresh))
                splice.emplace_back(c.position, c.fresh);
        }
        layer->m_shapes.Splice(splice);
    }
    for (const Change& c : patch.changes)
        delete c.old;
    if (patch.doc)
        TakeArchivedPreviousView(*patch.doc, patch.viewHead.constData(), std::size_t(patch.viewHead.size()));
}

namespace {

// The hash of the object's record written alone, as a snapshot declares
// the classes, into the file given (emptied first); 0 when it cannot be
// written so.
std::size_t RecordHash(const CVQShape& shape, CMemFile& file)
{
    try {
        file.SetLength(0);
        file.SeekToBegin();
        CArchive ar(&file, CArchive::store, 4096);
        ar.DeclareClasses(SnapshotClasses());
        ar.WriteObject(&shape);
        ar.Close();
        const QByteArray& bytes = file.GetBytes();
        return std::hash<std::string_view>()(std::string_view(bytes.constData(), std::size_t(file.GetLength())));
    } catch (...) {
        return 0;
    }
}

}  // namespace

void CDrawingSample::Take(const CSolvaneDoc& doc)
{
    m_entries.clear();
    std::size_t total = 0;
    for (const CLayer* layer : doc.Layers())
        total += layer ? std::size_t(layer->m_shapes.GetSize()) : 0;
    if (total == 0)
        return;
    const std::size_t count = std::min(total, kObjects);
    m_entries.reserve(count);
    CMemFile file(4096);
    // The middle object of each of count equal runs of the layers' objects.
    std::size_t layerIndex = 0;
    std::size_t layerStart = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = (2 * k + 1) * total / (2 * count);
        while (true) {
            const CLayer* layer = doc.Layers()[layerIndex];
            const std::size_t size = layer ? std::size_t(layer->m_shapes.GetSize()) : 0;
            if (at < layerStart + size)
                break;
            layerStart += size;
            ++layerIndex;
        }
        const CLayer* layer = doc.Layers()[layerIndex];
        Entry entry;
        entry.layer = layer;
        entry.position = int(at - layerStart);
        entry.shape = layer->m_shapes[entry.position];
        // An empty place (a damaged array) tells nothing.
        if (!entry.shape)
            continue;
        entry.hash = RecordHash(*entry.shape, file);
        m_entries.push_back(entry);
    }
}

CDrawingSample::Comparison CDrawingSample::Compare(const CSolvaneDoc& doc) const
{
    Comparison result;
    CMemFile file(4096);
    for (const Entry& entry : m_entries) {
        // A layer or an object noted before is looked at only once it is
        // found in the drawing: it may have gone since.
        if (std::find(doc.Layers().begin(), doc.Layers().end(), entry.layer) == doc.Layers().end())
            continue;
        const CVQShapeArray& shapes = entry.layer->m_shapes;
        const int first = std::max(0, entry.position - kReach);
        const int end = std::min(shapes.GetSize(), entry.position + kReach + 1);
        const auto begin = shapes.Objects().begin();
        if (first >= end || std::find(begin + first, begin + end, entry.shape) == begin + end)
            continue;
        ++result.found;
        if (RecordHash(*entry.shape, file) != entry.hash)
            ++result.changed;
    }
    return result;
}
