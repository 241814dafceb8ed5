// Bringing back an undo level by replacing the few objects it differs in.

#include "view/UndoPatch.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/VQShape.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/LargeBlock.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kArchiveBufferSize = 4096;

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

CSnapshotLayout::Tables& CSnapshotLayout::Spare()
{
    thread_local Tables spare;
    return spare;
}

CSnapshotLayout::CSnapshotLayout(const CSolvaneDoc& doc)
{
    std::size_t objects = 0;
    for (const CLayer* layer : doc.m_layers)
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
    if (m_stored.capacity() < objects + 64) {
        m_stored = std::vector<CObject*>();
        m_stored.reserve(objects + objects / 8 + 64);
        AdviseLargeBlock(m_stored.data(), m_stored.capacity() * sizeof(CObject*));
    }
    m_referenced.reserve(objects + 64);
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
            m_layers.push_back({m_openLayer, m_elements.size(), m_elements.size()});
        }
        return;
    }
    if (m_depth == 2 && m_openLayer && m_arrayLeft > 0 && !m_openElementObject) {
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
    } else if (m_depth == 1 && m_openLayer) {
        m_layers.back().end = m_elements.size();
        if (m_arrayLeft != 0)
            m_usable = false;
        m_openLayer = nullptr;
    }
    --m_depth;
}

void CSnapshotLayout::ReferenceWritten(const CObject* object, DWORD index, ULONGLONG begin, ULONGLONG end)
{
    (void)object;
    if (index >= m_referenced.size())
        m_referenced.resize(std::max<std::size_t>(index + 1, m_referenced.size() * 2));
    m_referenced[index] = true;
    if (m_depth == 1 && m_openLayer && m_arrayLeft > 0) {
        // An object of the array written before (by another object that
        // holds it): its place is kept as it is or the level is rebuilt.
        Element e;
        e.begin = begin;
        e.length = DWORD(end - begin);
        m_elements.push_back(e);
        --m_arrayLeft;
        return;
    }
    if (m_openElementObject)
        m_elements.back().standalone = false;
}

bool CSnapshotLayout::Finish(const CSolvaneDoc& doc)
{
    if (m_depth != 0 || m_openElementObject || m_layers.size() != doc.m_layers.size())
        m_usable = false;
    for (std::size_t i = 0; m_usable && i < m_layers.size(); ++i) {
        const LayerSpan& span = m_layers[i];
        if (span.layer != doc.m_layers[i] || span.end - span.first != std::size_t(span.layer->m_shapes.GetSize()))
            m_usable = false;
    }
    return m_usable;
}

void CSnapshotLayout::Patch::Discard()
{
    for (Replacement& r : replacements)
        delete r.fresh;
    replacements.clear();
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
    CArchive ar(&file, CArchive::load, kArchiveBufferSize);
    ar.m_pDocument = &doc;
    const auto refuse = [&patch] {
        patch.Discard();
        return false;
    };
    try {
        // Where the level's bytes are against the present ones: shifted by
        // the difference in length of the records replaced so far.
        std::ptrdiff_t shift = 0;
        std::size_t at = 0;
        std::size_t next = 0;
        std::size_t span = 0;
        for (;;) {
            const std::size_t want = documentBytes - at;
            const std::size_t there = std::size_t(std::ptrdiff_t(at) + shift);
            const std::size_t have = there <= levelSize ? levelSize - there : 0;
            const std::size_t same = FirstDifference(was + at, level + there, std::min(want, have));
            if (same == want)
                break;
            const std::size_t differs = at + same;
            while (next < m_elements.size() && m_elements[next].begin + m_elements[next].length <= differs)
                ++next;
            // A difference outside the objects of the arrays (the
            // document's values, a layer's, a count, a link): rebuilt.
            if (next == m_elements.size() || m_elements[next].begin > differs)
                return refuse();
            const Element& e = m_elements[next];
            const DWORD index = e.firstIndex + (e.classFirst ? 1 : 0);
            if (!e.standalone || index > stored.size() || (index < m_referenced.size() && m_referenced[index]))
                return refuse();
            while (m_layers[span].end <= next)
                ++span;
            auto* layer = const_cast<CLayer*>(m_layers[span].layer);
            const int position = int(next - m_layers[span].first);
            CVQShape* old = layer->m_shapes[position];
            if (static_cast<CObject*>(old) != stored[index - 1])
                return refuse();

            // The level's record, read where the present one's indices say.
            ar.ContinueWith(stored, e.firstIndex, m_classes);
            if (ar.NextLoadIndex() != e.firstIndex)
                return refuse();
            const std::size_t from = std::size_t(std::ptrdiff_t(e.begin) + shift);
            ar.Flush();
            file.Seek(LONGLONG(from), CFile::begin);
            CVQShape* fresh = ar.ReadObject<CVQShape>();
            patch.replacements.push_back({layer, position, old, fresh});
            ar.Flush();
            const std::size_t length = std::size_t(file.GetPosition()) - from;
            // The same indices taken, a new class the same class, and the
            // object alone in its record.
            if (ar.NextLoadIndex() - e.firstIndex != e.indexCount)
                return refuse();
            if (e.classFirst) {
                const auto named = std::lower_bound(
                    m_classes.begin(), m_classes.end(), e.firstIndex,
                    [](const std::pair<DWORD, const CRuntimeClass*>& c, DWORD i) { return c.first < i; });
                if (named == m_classes.end() || named->first != e.firstIndex
                    || named->second != fresh->GetRuntimeClass())
                    return refuse();
            }
            if (!StoresAsRecorded(*fresh, level + from, length) || patch.replacements.size() > most)
                return refuse();
            shift += std::ptrdiff_t(length) - std::ptrdiff_t(e.length);
            at = std::size_t(e.begin) + e.length;
            ++next;
        }
        // The level's selection, read against the drawing as it will be.
        ar.ContinueWith(stored, DWORD(stored.size() + 1), m_classes);
        ar.Flush();
        file.Seek(LONGLONG(std::ptrdiff_t(documentBytes) + shift), CFile::begin);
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

void CSnapshotLayout::Apply(const Patch& patch)
{
    for (const Replacement& r : patch.replacements) {
        r.layer->m_shapes.SetAt(r.position, r.fresh);
        delete r.old;
    }
}
