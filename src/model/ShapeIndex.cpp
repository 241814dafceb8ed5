#include "model/ShapeIndex.h"

#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQShape.h"
#include "platform/Parallel.h"
#include "platform/SpareVector.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cmath>

namespace {

// Keys of neighbouring objects at a build: room for many insertions between
// two of them before the index has to be rebuilt.
constexpr std::int64_t kKeyStep = std::int64_t(1) << 20;
// An object whose reach spans more cells than this is kept on a list of its
// own that every query scans, instead of in each cell.
constexpr std::int64_t kMaxCellsPerObject = 64;
constexpr std::int64_t kMaxCells = std::int64_t(1) << 22;
// How many objects ahead a build asks for the memory of the next objects.
constexpr std::size_t kAhead = 16;

// How the reach of an object of a kind is taken.
enum class Measure : std::uint8_t {
    // Not at all: every query returns the object.
    kNone,
    // From its cached and computed extents and its points.
    kPoints,
    // The same, where the computed extents hold every point already (the
    // box of the points, with what a curve adds), so the points add nothing.
    kExtents,
    // A group: its members' reach, then its own as for kPoints.
    kGroup,
};

// The kinds whose hit tests, snap points and painting stay within their
// points, their extents and what their pen adds: lines, polygons and curves,
// rectangles, circles and circular arcs. Only these
// exact classes: a kind derived from one of them (a dimension drawn as a
// line) measures itself from more. An elliptic outline is left out: its hit
// test's tolerance grows with how flat it is, without bound.
Measure MeasureOf(const CVQShape& shape)
{
    const CRuntimeClass* cls = shape.GetRuntimeClass();
    if (cls == RUNTIME_CLASS(CVQLineShape) || cls == RUNTIME_CLASS(CVQPolygonShape)
        || cls == RUNTIME_CLASS(CVQRectangle) || cls == RUNTIME_CLASS(CVQBezierShape))
        return Measure::kExtents;
    if (cls == RUNTIME_CLASS(CVQCircle) || cls == RUNTIME_CLASS(CVQCubicShape))
        return Measure::kPoints;
    if (cls == RUNTIME_CLASS(CVQArcShape)) {
        const LongPoint radii = static_cast<const CVQArcShape&>(shape).GetRadii();
        return radii.x == radii.y ? Measure::kPoints : Measure::kNone;
    }
    return IsGroupShape(shape) ? Measure::kGroup : Measure::kNone;
}

struct Box {
    std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;

    // Either orientation: a rectangle kept inverted still covers its span.
    void Add(const LongRect& r)
    {
        left = std::min({left, std::int64_t(r.left), std::int64_t(r.right)});
        right = std::max({right, std::int64_t(r.left), std::int64_t(r.right)});
        top = std::min({top, std::int64_t(r.top), std::int64_t(r.bottom)});
        bottom = std::max({bottom, std::int64_t(r.top), std::int64_t(r.bottom)});
    }
    void Add(const LongPoint& p) { Add(LongRect{p.x, p.y, p.x, p.y}); }
    bool Empty() const { return left > right; }
};

// The points straight from the classes that keep them: for the exact kinds
// the build measures most, what CalcExtents and GetShapePoint would answer,
// without a call per point.
bool AddOwnPoints(const CVQShape& shape, const CRuntimeClass* cls, Box& box)
{
    if (cls == RUNTIME_CLASS(CVQLineShape)) {
        for (const LongPoint& p : static_cast<const CVQLineShape&>(shape).m_ends)
            box.Add(p);
        return true;
    }
    if (cls == RUNTIME_CLASS(CVQRectangle)) {
        for (const LongPoint& p : static_cast<const CVQRectangle&>(shape).m_corners)
            box.Add(p);
        return true;
    }
    if (cls == RUNTIME_CLASS(CVQPolygonShape)) {
        const auto& polygon = static_cast<const CVQPolygonShape&>(shape);
        // A smooth outline reaches beyond its points: its own extents say how far.
        if (CVQPolygonShape::DrawsAsSpline(polygon.GetKind(), polygon.GetNumPoints()))
            return false;
        for (const LongPoint& p : polygon.Points())
            box.Add(p);
        return true;
    }
    return false;
}

bool AddReach(const CVQShape& shape, Box& box, int depth)
{
    if (depth > 64)
        return false;
    const Measure measure = MeasureOf(shape);
    if (measure == Measure::kNone)
        return false;
    if (measure == Measure::kGroup) {
        for (const CVQShape* member : static_cast<const CVQGroupShape&>(shape).GetMembers())
            if (!member || !AddReach(*member, box, depth + 1))
                return false;
    }
    // The empty start rectangle of a shape without points is not a reach.
    const LongRect cached = shape.GetExtents();
    if (!cached.IsInverted())
        box.Add(cached);
    if (measure == Measure::kExtents && AddOwnPoints(shape, shape.GetRuntimeClass(), box))
        return true;
    const LongRect computed = shape.CalcExtents();
    if (!computed.IsInverted())
        box.Add(computed);
    if (measure == Measure::kExtents)
        return true;
    const int n = shape.GetNumShapePoints();
    for (int i = 0; i < n; ++i)
        box.Add(shape.GetShapePoint(i));
    return true;
}

bool Reach(const CVQShape& shape, LongRect& reach)
{
    Box box;
    if (!AddReach(shape, box, 0) || box.Empty())
        return false;
    reach = {Fixed(box.left), Fixed(box.top), Fixed(box.right), Fixed(box.bottom)};
    return true;
}

// Arrays with fewer objects are built in one part: threads cost more than
// they save there.
constexpr std::size_t kPartsMinimum = 65536;

// A shift given up: the entries that had moved with it (stamped now and not
// marked changed since) go back to their filed reach, each marked to be
// filed anew; each already stands on the list of changed entries.
template <class Entries>
void PutBackUnshifted(Entries& entries, const std::vector<std::uint32_t>& changed, std::uint32_t stamp,
                      std::int64_t dx, std::int64_t dy)
{
    using Entry = typename Entries::value_type;
    for (const std::uint32_t slot : changed) {
        Entry& e = entries[slot];
        if ((e.place != Entry::kGrid && e.place != Entry::kWide) || e.stamp != stamp || e.dirty)
            continue;
        e.left = Fixed(e.left - dx);
        e.right = Fixed(e.right - dx);
        e.top = Fixed(e.top - dy);
        e.bottom = Fixed(e.bottom - dy);
        e.dirty = 1;
    }
}

} // namespace

// What one part of a build gathers about its run of the array, merged in
// the order of the parts so that the result is the one a single part gives.
struct CShapeIndex::BuildPart {
    std::size_t begin = 0, end = 0;
    // The union of the reach filed in the grid.
    std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    // An empty place; an object met twice.
    bool empty = false;
    bool twice = false;
    std::size_t live = 0;
    std::size_t filed = 0;
    std::vector<std::uint32_t> borrowed, wide, always;
    // The part's count of slots in each cell, then where its next one goes.
    CellCount* cells = nullptr;
};

std::size_t CShapeIndex::s_shiftMinimum = 4096;

bool CShapeIndex::ReachOf(const CVQShape& shape, LongRect& reach)
{
    return Reach(shape, reach);
}

template <bool kShared>
void CShapeIndex::MeasurePart(const std::vector<CVQShape*>& shapes, BuildPart& part)
{
    const std::size_t n = shapes.size();
    Box all;
    for (std::size_t i = part.begin; i < part.end; ++i) {
        // The objects lie anywhere in memory: fetch those a few places on
        // while this one is measured, both the start of the object and its
        // back pointer, which may lie on the next line and is written.
        if (i + kAhead < n && shapes[i + kAhead]) {
            CVQShape* ahead = shapes[i + kAhead];
            __builtin_prefetch(ahead, 1);
            __builtin_prefetch(&ahead->m_indexSlot, 1);
        }
        CVQShape* shape = shapes[i];
        Entry& e = m_entries[i];
        e = Entry{};
        e.shape = shape;
        e.key = std::int64_t(i) * kKeyStep;
        if (!shape) {
            // Empty places and objects standing twice: only a damaged
            // layer holds them; its queries walk the array.
            part.empty = true;
            e.shape = nullptr;
            continue;
        }
        // The object is claimed for this index unless another holds it. Parts
        // side by side claim with one atomic step: an object standing in two
        // parts goes to one of them, and the other sees it taken.
        CShapeIndex* holder = nullptr;
        if constexpr (kShared) {
            std::atomic_ref<CShapeIndex*>(shape->m_pIndex)
                .compare_exchange_strong(holder, this, std::memory_order_relaxed);
        } else {
            holder = shape->m_pIndex;
            if (!holder)
                shape->m_pIndex = this;
        }
        if (holder == this) {
            part.twice = true;
            e.shape = nullptr;
            continue;
        }
        ++part.live;
        e.place = Entry::kAlways;
        if (holder) {
            part.borrowed.push_back(std::uint32_t(i));
            continue;
        }
        shape->m_indexSlot = std::uint32_t(i);
        LongRect reach;
        if (!Reach(*shape, reach))
            continue;
        e.place = Entry::kGrid;
        e.left = reach.left;
        e.top = reach.top;
        e.right = reach.right;
        e.bottom = reach.bottom;
        all.Add(reach);
    }
    part.left = all.left;
    part.top = all.top;
    part.right = all.right;
    part.bottom = all.bottom;
}

void CShapeIndex::CountPart(BuildPart& part)
{
    // Until they are placed, an object of the grid keeps its first cell in
    // listPosition and its span of columns and rows in stamp (at most
    // kMaxCellsPerObject cells: a byte each).
    for (std::size_t i = part.begin; i < part.end; ++i) {
        Entry& e = m_entries[i];
        if (!e.shape)
            continue;
        if (e.place != Entry::kGrid) {
            part.always.push_back(std::uint32_t(i));
            continue;
        }
        const std::int64_t x0 = CellX(e.left), x1 = CellX(e.right);
        const std::int64_t y0 = CellY(e.top), y1 = CellY(e.bottom);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerObject) {
            e.place = Entry::kWide;
            part.wide.push_back(std::uint32_t(i));
            continue;
        }
        const std::size_t first = std::size_t(y0 * m_columns + x0);
        e.listPosition = std::uint32_t(first);
        e.stamp = std::uint32_t((x1 - x0) | ((y1 - y0) << 8));
        for (std::int64_t y = 0; y <= y1 - y0; ++y) {
            CellCount* row = part.cells + first + std::size_t(y * m_columns);
            for (std::int64_t x = 0; x <= x1 - x0; ++x)
                ++row[x].count;
        }
        part.filed += std::size_t((x1 - x0 + 1) * (y1 - y0 + 1));
    }
}

void CShapeIndex::FillPart(BuildPart& part)
{
    std::uint32_t* const filedSlots = m_cellSlots.data();
    for (std::size_t i = part.begin; i < part.end; ++i) {
        Entry& e = m_entries[i];
        if (e.place != Entry::kGrid || !e.shape)
            continue;
        const std::size_t first = e.listPosition;
        const std::int64_t columns = e.stamp & 0xFF, rows = e.stamp >> 8;
        e.listPosition = 0;
        e.stamp = 0;
        for (std::int64_t y = 0; y <= rows; ++y) {
            CellCount* row = part.cells + first + std::size_t(y * m_columns);
            for (std::int64_t x = 0; x <= columns; ++x)
                filedSlots[row[x].count++] = std::uint32_t(i);
        }
    }
}

CShapeIndex::CShapeIndex(const std::vector<CVQShape*>& shapes, unsigned parts)
{
    const std::size_t n = shapes.size();
    // Fresh memory of a large drawing costs a fault per small page the
    // first time it is written: ask for large pages before the first write.
    // With room for insertions after the build (pages never written cost
    // nothing).
    SpareVector::Grow(m_entries, n + n / 8 + 1024);
    // Each part writes its entries whole.
    m_entries.resize(n);
    if (parts == 0)
        parts = n < kPartsMinimum ? 1 : UsableCores();
    parts = unsigned(std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(n, 1)));
    std::vector<BuildPart> work(parts);
    for (unsigned p = 0; p < parts; ++p) {
        work[p].begin = n * p / parts;
        work[p].end = n * (p + 1) / parts;
    }
    const auto inParts = [&](auto&& step) {
        if (parts == 1)
            step(work[0]);
        else
            RunInParts(parts, parts, [&](std::size_t p, unsigned) { step(work[p]); });
    };
    if (parts == 1) {
        MeasurePart<false>(shapes, work[0]);
    } else {
        inParts([&](BuildPart& part) { MeasurePart<true>(shapes, part); });
        if (std::any_of(work.begin(), work.end(), [](const BuildPart& part) { return part.twice; })) {
            // An object standing twice went to whichever part claimed it
            // first: measure again in one part, where the front place has it.
            for (const Entry& e : m_entries)
                if (e.shape && e.shape->m_pIndex == this)
                    e.shape->m_pIndex = nullptr;
            std::fill(m_entries.begin(), m_entries.end(), Entry{});
            parts = 1;
            work.assign(1, BuildPart{});
            work[0].end = n;
            MeasurePart<false>(shapes, work[0]);
        }
    }
    // The grid spans the reach of the objects there are now; objects that
    // later go beyond it land in its border cells.
    Box all;
    for (BuildPart& part : work) {
        if (part.left <= part.right) {
            all.left = std::min(all.left, part.left);
            all.top = std::min(all.top, part.top);
            all.right = std::max(all.right, part.right);
            all.bottom = std::max(all.bottom, part.bottom);
        }
        m_unusable = m_unusable || part.empty || part.twice;
        m_live += part.live;
        for (const std::uint32_t slot : part.borrowed)
            m_borrowed.emplace(m_entries[slot].shape, slot);
    }
    if (!all.Empty()) {
        const double width = double(all.right - all.left) + 1.0;
        const double height = double(all.bottom - all.top) + 1.0;
        const double target = double(std::clamp<std::size_t>(n / 2, 1, std::size_t(kMaxCells)));
        double size = std::max({std::sqrt(width * height / target), width / 4096.0, height / 4096.0, 1.0});
        m_cellSize = std::int64_t(std::ceil(size));
        m_originX = all.left;
        m_originY = all.top;
        m_columns = (all.right - all.left) / m_cellSize + 1;
        m_rows = (all.bottom - all.top) / m_cellSize + 1;
        while (m_columns * m_rows > kMaxCells) {
            m_cellSize *= 2;
            m_columns = (all.right - all.left) / m_cellSize + 1;
            m_rows = (all.bottom - all.top) / m_cellSize + 1;
        }
        m_perCell = 1.0 / double(m_cellSize);
    }
    const std::size_t cells = std::size_t(m_columns * m_rows);
    SpareVector::Grow(m_cells, cells);
    // Written whole below.
    m_cells.resize(cells);
    // Count the objects of each cell, each part its own, so that each
    // cell's slots lie side by side in one array, the parts' in their order.
    std::vector<CellCount> counts;
    SpareVector::Grow(counts, cells * parts);
    counts.resize(cells * parts);
    for (unsigned p = 0; p < parts; ++p)
        work[p].cells = counts.data() + p * cells;
    inParts([&](BuildPart& part) { CountPart(part); });
    std::uint32_t begin = 0;
    for (std::size_t c = 0; c < cells; ++c) {
        Cell& cell = m_cells[c];
        cell.begin = begin;
        for (BuildPart& part : work) {
            const std::uint32_t count = part.cells[c].count;
            part.cells[c].count = begin;
            begin += count;
        }
        cell.count = cell.room = begin - cell.begin;
    }
    std::size_t filed = 0;
    for (BuildPart& part : work) {
        filed += part.filed;
        for (const std::uint32_t slot : part.always) {
            m_entries[slot].listPosition = std::uint32_t(m_always.size());
            m_always.push_back(slot);
        }
    }
    SetUpCoarse();
    for (BuildPart& part : work)
        for (const std::uint32_t slot : part.wide)
            FileWide(slot);
    // Room for the cells that grow after the build to move to the end
    // without moving the whole array (pages never written cost nothing).
    SpareVector::Grow(m_cellSlots, filed + filed / 2 + 1024);
    // Written whole by the parts.
    m_cellSlots.resize(filed);
    inParts([&](BuildPart& part) { FillPart(part); });
    SpareVector::GiveBack(counts);
    m_builtWith = m_live;
    m_broken = m_unusable;
}

CShapeIndex::~CShapeIndex()
{
    // A large drawing rebuilt (an undo step) builds an index of the same
    // size right after this one goes: it takes the tables' memory.
    SpareVector::GiveBack(m_entries);
    SpareVector::GiveBack(m_cells);
    SpareVector::GiveBack(m_cellSlots);
}

void CShapeIndex::GiveBackTables()
{
    SpareVector::GiveBack(m_entries);
    SpareVector::GiveBack(m_cells);
    SpareVector::GiveBack(m_cellSlots);
    // Whatever smaller memory the swaps left here goes with the index.
    m_entries.clear();
    m_cells.clear();
    m_cellSlots.clear();
    m_free.clear();
    m_dirty.clear();
    m_wide.clear();
    m_coarse.clear();
    m_coarseColumns = m_coarseRows = 0;
    m_always.clear();
    m_borrowed.clear();
    m_live = 0;
    m_broken = true;
    m_unusable = true;
    m_moving = false;
}

void CShapeIndex::Detach()
{
    for (Entry& e : m_entries)
        if (e.place != Entry::kFree && e.shape && e.shape->m_pIndex == this)
            e.shape->m_pIndex = nullptr;
}

std::uint32_t CShapeIndex::NewSlot()
{
    if (!m_free.empty()) {
        const std::uint32_t slot = m_free.back();
        m_free.pop_back();
        m_entries[slot] = Entry{};
        return slot;
    }
    m_entries.push_back(Entry{});
    return std::uint32_t(m_entries.size() - 1);
}

std::uint32_t CShapeIndex::SlotOf(const CVQShape* shape) const
{
    if (!shape)
        return UINT32_MAX;
    if (shape->m_pIndex == this)
        return shape->m_indexSlot;
    const auto it = m_borrowed.find(shape);
    return it == m_borrowed.end() ? UINT32_MAX : it->second;
}

bool CShapeIndex::KeyOf(const CVQShape* shape, std::int64_t& key) const
{
    const std::uint32_t slot = SlotOf(shape);
    if (slot == UINT32_MAX)
        return false;
    key = m_entries[slot].key;
    return true;
}

bool CShapeIndex::Inserted(const std::vector<CVQShape*>& shapes, int position)
{
    return InsertedRun(shapes, position, 1);
}

bool CShapeIndex::InsertedRun(const std::vector<CVQShape*>& shapes, int position, int count)
{
    // An index broken by removals is built again anyway: the array drops
    // it now. (One that cannot order its array goes on as it was.)
    if (m_broken && !m_unusable)
        return false;
    if (count <= 0 || position < 0 || std::size_t(position) + std::size_t(count) > shapes.size()) {
        m_broken = true;
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const CVQShape* shape = shapes[std::size_t(position + i)];
        if (!shape || shape->m_pIndex == this || m_borrowed.count(shape)) {
            m_broken = true;
            return false;
        }
    }
    // Between the neighbours' keys, evenly; at either end steps beyond.
    const std::size_t end = std::size_t(position) + std::size_t(count);
    std::int64_t before = 0;
    std::int64_t after = 0;
    const bool hasBefore = position > 0;
    const bool hasAfter = end < shapes.size();
    if ((hasBefore && !KeyOf(shapes[std::size_t(position) - 1], before))
        || (hasAfter && !KeyOf(shapes[end], after))) {
        m_broken = true;
        return false;
    }
    std::int64_t first = 0;
    std::int64_t step = kKeyStep;
    if (hasBefore && hasAfter) {
        step = (after - before) / (std::int64_t(count) + 1);
        if (step < 1) {
            m_broken = true;
            return false;
        }
        first = before + step;
    } else if (hasBefore) {
        first = before + kKeyStep;
    } else if (hasAfter) {
        first = after - std::int64_t(count) * kKeyStep;
    }
    for (int i = 0; i < count; ++i)
        FileNew(shapes[std::size_t(position + i)], first + std::int64_t(i) * step);
    return true;
}

void CShapeIndex::FileNew(CVQShape* shape, std::int64_t key)
{
    const std::uint32_t slot = NewSlot();
    Entry& e = m_entries[slot];
    e.shape = shape;
    e.key = key;
    ++m_live;
    ++m_insertedSinceBuild;
    if (shape->m_pIndex) {
        // Another array's index hears of its changes: this one returns it
        // from every query until it is filed again.
        m_borrowed.emplace(shape, slot);
        PutOn(m_always, slot, Entry::kAlways);
        return;
    }
    shape->m_pIndex = this;
    shape->m_indexSlot = slot;
    File(slot, true);
}

void CShapeIndex::Removed(CVQShape* shape)
{
    const std::uint32_t slot = SlotOf(shape);
    if (slot == UINT32_MAX)
        return;
    if (shape->m_pIndex == this)
        shape->m_pIndex = nullptr;
    else
        m_borrowed.erase(shape);
    Release(slot);
}

void CShapeIndex::Forget(std::uint32_t slot)
{
    if (slot >= m_entries.size() || m_entries[slot].place == Entry::kFree)
        return;
    Release(slot);
}

void CShapeIndex::Release(std::uint32_t slot)
{
    // An index broken by removals answers no query and takes no insertion
    // before it is built again: its grid, lists and free slots are no
    // longer kept, and a removal only empties the entry.
    const bool kept = !m_broken || m_unusable;
    if (kept)
        Unfile(slot);
    m_entries[slot] = Entry{};
    if (kept)
        m_free.push_back(slot);
    --m_live;
    // Once most of what the grid was built with has gone (the selection of
    // a large drawing deleted), building it again for what stays, at the
    // next query, costs less than striking the rest from their cells.
    if (!m_broken && m_live * 2 < m_builtWith)
        m_broken = true;
}

void CShapeIndex::Changed(std::uint32_t slot)
{
    if (slot >= m_entries.size())
        return;
    Entry& e = m_entries[slot];
    if (e.place == Entry::kFree)
        return;
    if (!e.counted) {
        // Only a guide: without memory for it the object goes uncounted.
        try {
            m_counted.push_back(slot);
            e.counted = 1;
        } catch (const std::bad_alloc&) {
        }
    }
    if (e.dirty)
        return;
    e.dirty = 1;
    m_dirty.push_back(slot);
}

void CShapeIndex::MarkUnchanged()
{
    // A slot freed and taken again since may stand on the list twice: the
    // count is a guide, never a bound on what changed.
    for (const std::uint32_t slot : m_counted)
        if (slot < m_entries.size())
            m_entries[slot].counted = 0;
    m_counted.clear();
}

bool CShapeIndex::NeedsRebuild() const
{
    if (m_unusable)
        return false;
    return m_broken || m_insertedSinceBuild > std::max<std::size_t>(4096, m_builtWith);
}

void CShapeIndex::PutOn(std::vector<std::uint32_t>& list, std::uint32_t slot, std::uint8_t place)
{
    Entry& e = m_entries[slot];
    e.place = place;
    e.listPosition = std::uint32_t(list.size());
    list.push_back(slot);
}

void CShapeIndex::TakeOff(std::vector<std::uint32_t>& list, std::uint32_t slot)
{
    const std::uint32_t at = m_entries[slot].listPosition;
    const std::uint32_t last = list.back();
    list[at] = last;
    m_entries[last].listPosition = at;
    list.pop_back();
}

void CShapeIndex::File(std::uint32_t slot, bool measure)
{
    Entry& e = m_entries[slot];
    if (measure) {
        LongRect reach;
        if (!Reach(*e.shape, reach)) {
            PutOn(m_always, slot, Entry::kAlways);
            return;
        }
        e.left = reach.left;
        e.top = reach.top;
        e.right = reach.right;
        e.bottom = reach.bottom;
    }
    const std::int64_t x0 = CellX(e.left), x1 = CellX(e.right);
    const std::int64_t y0 = CellY(e.top), y1 = CellY(e.bottom);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerObject) {
        FileWide(slot);
        return;
    }
    e.place = Entry::kGrid;
    for (std::int64_t y = y0; y <= y1; ++y)
        for (std::int64_t x = x0; x <= x1; ++x)
            AddToCell(std::size_t(y * m_columns + x), slot);
}

void CShapeIndex::SetUpCoarse()
{
    // Coarse enough to hold at most 64 x 64 cells.
    m_coarseFactor = 8;
    while ((m_columns + m_coarseFactor - 1) / m_coarseFactor > 64 || (m_rows + m_coarseFactor - 1) / m_coarseFactor > 64)
        m_coarseFactor *= 2;
    m_coarseColumns = (m_columns + m_coarseFactor - 1) / m_coarseFactor;
    m_coarseRows = (m_rows + m_coarseFactor - 1) / m_coarseFactor;
    m_coarse.assign(std::size_t(m_coarseColumns * m_coarseRows), {});
}

bool CShapeIndex::CoarseCells(const Entry& e, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1,
                              std::int64_t& y1) const
{
    x0 = CellX(e.left) / m_coarseFactor;
    x1 = CellX(e.right) / m_coarseFactor;
    y0 = CellY(e.top) / m_coarseFactor;
    y1 = CellY(e.bottom) / m_coarseFactor;
    return (x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxCellsPerObject;
}

void CShapeIndex::FileWide(std::uint32_t slot)
{
    Entry& e = m_entries[slot];
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!CoarseCells(e, x0, y0, x1, y1)) {
        PutOn(m_wide, slot, Entry::kWide);
        return;
    }
    e.place = Entry::kWide;
    e.listPosition = kInCoarse;
    for (std::int64_t y = y0; y <= y1; ++y)
        for (std::int64_t x = x0; x <= x1; ++x)
            m_coarse[std::size_t(y * m_coarseColumns + x)].push_back(slot);
}

void CShapeIndex::AddToCell(std::size_t index, std::uint32_t slot)
{
    Cell& cell = m_cells[index];
    if (cell.count == cell.room) {
        // Full: the cell moves to the end of the array with twice the room
        // (the room it leaves stays unused until the next build).
        const std::uint32_t room = std::max<std::uint32_t>(4, cell.room * 2);
        const std::size_t begin = m_cellSlots.size();
        m_cellSlots.resize(begin + room, 0);
        std::copy_n(m_cellSlots.begin() + cell.begin, cell.count, m_cellSlots.begin() + std::ptrdiff_t(begin));
        cell.begin = std::uint32_t(begin);
        cell.room = room;
    }
    m_cellSlots[cell.begin + cell.count++] = slot;
}

void CShapeIndex::Unfile(std::uint32_t slot)
{
    Entry& e = m_entries[slot];
    switch (e.place) {
    case Entry::kGrid: {
        const std::int64_t x0 = CellX(e.left), x1 = CellX(e.right);
        const std::int64_t y0 = CellY(e.top), y1 = CellY(e.bottom);
        for (std::int64_t y = y0; y <= y1; ++y) {
            for (std::int64_t x = x0; x <= x1; ++x) {
                Cell& cell = m_cells[std::size_t(y * m_columns + x)];
                std::uint32_t* const first = m_cellSlots.data() + cell.begin;
                std::uint32_t* const last = first + cell.count;
                std::uint32_t* const it = std::find(first, last, slot);
                if (it != last) {
                    *it = last[-1];
                    --cell.count;
                }
            }
        }
        break;
    }
    case Entry::kWide: {
        if (e.listPosition != kInCoarse) {
            TakeOff(m_wide, slot);
            break;
        }
        std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        CoarseCells(e, x0, y0, x1, y1);
        for (std::int64_t y = y0; y <= y1; ++y) {
            for (std::int64_t x = x0; x <= x1; ++x) {
                std::vector<std::uint32_t>& cell = m_coarse[std::size_t(y * m_coarseColumns + x)];
                const auto it = std::find(cell.begin(), cell.end(), slot);
                if (it != cell.end()) {
                    *it = cell.back();
                    cell.pop_back();
                }
            }
        }
        break;
    }
    case Entry::kAlways:
        TakeOff(m_always, slot);
        break;
    default:
        break;
    }
    e.place = Entry::kFree;
}

bool CShapeIndex::ShiftGrid()
{
    // Objects on the always list are filed nowhere: they neither take part
    // nor stand in the way.
    const std::size_t filed = m_live - std::min(m_live, m_always.size());
    if (m_dirty.size() < s_shiftMinimum || m_dirty.size() * 2 < filed)
        return false;
    // The offset: how most of the first few objects of the grid that
    // changed moved (a curve's extents measured anew may move a unit more; a
    // move that wraps at the plane's edge shows as the offset it wrapped to).
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    for (std::size_t i = 0; i < m_dirty.size() && i < 256 && seen.size() < 9; ++i) {
        const Entry& e = m_entries[m_dirty[i]];
        LongRect reach;
        if ((e.place != Entry::kGrid && e.place != Entry::kWide) || !e.dirty || !Reach(*e.shape, reach))
            continue;
        seen.emplace_back(std::int64_t(reach.left) - e.left, std::int64_t(reach.top) - e.top);
    }
    std::int64_t dx = 0, dy = 0;
    std::ptrdiff_t most = 0;
    for (const auto& offset : seen) {
        const std::ptrdiff_t count = std::count(seen.begin(), seen.end(), offset);
        if (count > most) {
            most = count;
            dx = offset.first;
            dy = offset.second;
        }
    }
    const bool found = most * 2 > std::ptrdiff_t(seen.size());
    if (!found || (dx == 0 && dy == 0) || !OriginMayMoveBy(dx, dy))
        return false;
    // Those that moved alike take their new reach and a mark of this pass.
    NextStamp();
    std::size_t alike = 0;
    for (std::size_t i = 0; i < m_dirty.size(); ++i) {
        if (i + kAhead < m_dirty.size()) {
            const Entry& ahead = m_entries[m_dirty[i + kAhead]];
            if (ahead.shape)
                __builtin_prefetch(ahead.shape);
        }
        Entry& e = m_entries[m_dirty[i]];
        if ((e.place != Entry::kGrid && e.place != Entry::kWide) || !e.dirty)
            continue;
        LongRect reach;
        if (!Reach(*e.shape, reach) || reach.left - std::int64_t(e.left) != dx
            || reach.right - std::int64_t(e.right) != dx || reach.top - std::int64_t(e.top) != dy
            || reach.bottom - std::int64_t(e.bottom) != dy)
            continue;
        e.left = reach.left;
        e.top = reach.top;
        e.right = reach.right;
        e.bottom = reach.bottom;
        e.stamp = m_stamp;
        e.dirty = 0;
        ++alike;
    }
    if (alike * 2 < filed) {
        // Too few: they go back to their filed reach, each to be filed anew.
        PutBackUnshifted(m_entries, m_dirty, m_stamp, dx, dy);
        return false;
    }
    FollowBy(dx, dy, alike, filed);
    return true;
}

bool CShapeIndex::OriginMayMoveBy(std::int64_t dx, std::int64_t dy) const
{
    // The origin stays within a few planes of the coordinates, where the
    // cells' quotients are exact.
    constexpr std::int64_t kOriginBound = std::int64_t(1) << 33;
    return std::abs(m_originX + dx) <= kOriginBound && std::abs(m_originY + dy) <= kOriginBound;
}

void CShapeIndex::NextStamp()
{
    if (++m_stamp == kStampEnd) {
        for (Entry& e : m_entries)
            e.stamp = 0;
        m_stamp = 1;
    }
}

void CShapeIndex::FollowBy(std::int64_t dx, std::int64_t dy, std::size_t alike, std::size_t filed)
{
    if (alike >= filed) {
        // Every object of the grid moved alike: nothing else to file.
        m_originX += dx;
        m_originY += dy;
        return;
    }
    // The others of the grid leave it while it stands where it was, and are
    // filed again (the changed ones measured anew) once it has moved.
    std::vector<std::uint32_t> others;
    for (std::size_t slot = 0; slot < m_entries.size(); ++slot) {
        const Entry& e = m_entries[slot];
        if ((e.place == Entry::kGrid || e.place == Entry::kWide) && e.stamp != m_stamp)
            others.push_back(std::uint32_t(slot));
    }
    for (const std::uint32_t slot : others)
        Unfile(slot);
    m_originX += dx;
    m_originY += dy;
    for (const std::uint32_t slot : others) {
        Entry& e = m_entries[slot];
        const bool measure = e.dirty;
        e.dirty = 0;
        File(slot, measure);
    }
}

CShapeIndex* CShapeIndex::FilingIndexOf(const CVQShape& shape)
{
    return shape.m_pIndex;
}

bool CShapeIndex::BeginMove(const LongPoint& offset, std::size_t moving)
{
    EndMove();
    const std::size_t filed = m_live - std::min(m_live, m_always.size());
    const std::int64_t dx = offset.x, dy = offset.y;
    if (m_unusable || m_broken || (dx == 0 && dy == 0) || moving < s_shiftMinimum || moving * 2 < filed
        || !OriginMayMoveBy(dx, dy))
        return false;
    NextStamp();
    m_moving = true;
    m_moveX = dx;
    m_moveY = dy;
    m_movedAlike = 0;
    return true;
}

void CShapeIndex::MovedInMove(const CVQShape& shape)
{
    if (!m_moving || shape.m_pIndex != this || shape.m_indexSlot >= m_entries.size())
        return;
    Entry& e = m_entries[shape.m_indexSlot];
    // Only an object marked changed since it was filed (as its move marks
    // it), told once.
    if (e.shape != &shape || (e.place != Entry::kGrid && e.place != Entry::kWide) || !e.dirty
        || e.stamp == m_stamp)
        return;
    LongRect reach;
    if (!Reach(shape, reach) || reach.left - std::int64_t(e.left) != m_moveX
        || reach.right - std::int64_t(e.right) != m_moveX || reach.top - std::int64_t(e.top) != m_moveY
        || reach.bottom - std::int64_t(e.bottom) != m_moveY)
        return;
    e.left = reach.left;
    e.top = reach.top;
    e.right = reach.right;
    e.bottom = reach.bottom;
    e.stamp = m_stamp;
    e.dirty = 0;
    ++m_movedAlike;
}

void CShapeIndex::EndMove() noexcept
{
    if (!m_moving)
        return;
    m_moving = false;
    if (m_movedAlike == 0)
        return;
    const std::size_t filed = m_live - std::min(m_live, m_always.size());
    if (m_movedAlike * 2 < filed) {
        // Too few: they go back to their filed reach, each to be filed anew
        // (each stands on the list of changed entries, as marked before).
        PutBackUnshifted(m_entries, m_dirty, m_stamp, m_moveX, m_moveY);
        return;
    }
    try {
        FollowBy(m_moveX, m_moveY, m_movedAlike, filed);
    } catch (...) {
        // Half followed: built again at the next query.
        m_broken = true;
        return;
    }
    // Every changed entry moved alike: none is left to file anew.
    if (m_movedAlike == m_dirty.size())
        m_dirty.clear();
}

void CShapeIndex::Refresh()
{
    // A query in the middle of a move (from an object moved) sees the grid
    // where the objects told of so far are.
    EndMove();
    // What is still marked after a shift (objects off the grid) is filed
    // one by one.
    ShiftGrid();
    for (const std::uint32_t slot : m_dirty) {
        Entry& e = m_entries[slot];
        if (e.place == Entry::kFree || !e.dirty)
            continue;
        e.dirty = 0;
        // A borrowed object stays on the always list.
        if (e.place == Entry::kAlways && e.shape->m_pIndex != this)
            continue;
        Unfile(slot);
        File(slot, true);
    }
    m_dirty.clear();
}

bool CShapeIndex::Query(const LongRect& rect, std::vector<CVQShape*>& out)
{
    if (m_unusable || m_broken)
        return false;
    Refresh();
    const std::int64_t left = std::min<std::int64_t>(rect.left, rect.right);
    const std::int64_t right = std::max<std::int64_t>(rect.left, rect.right);
    const std::int64_t top = std::min<std::int64_t>(rect.top, rect.bottom);
    const std::int64_t bottom = std::max<std::int64_t>(rect.top, rect.bottom);
    const std::int64_t x0 = CellX(left), x1 = CellX(right);
    const std::int64_t y0 = CellY(top), y1 = CellY(bottom);
    // Most of the grid: the array's own walk is cheaper than sorting it.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) * 2 > m_columns * m_rows && m_live > 64)
        return false;
    if (++m_stamp == kStampEnd) {
        for (Entry& e : m_entries)
            e.stamp = 0;
        m_stamp = 1;
    }
    m_found.clear();
    // Over a large part of the grid (a whole drawing's window at a zoom that
    // shows much of it) the objects found are marked by slot and read back
    // in the slots' order, which since the index was built is the array's:
    // then no sort is needed, where sorting a quarter of a million objects
    // takes many milliseconds. Slots that insertions put out of order are
    // sorted as before.
    const bool many = (x1 - x0 + 1) * (y1 - y0 + 1) * 16 > m_columns * m_rows;
    thread_local std::vector<std::uint64_t> marked;
    if (many)
        marked.assign((m_entries.size() + 63) / 64, 0);
    // Else gathered with their keys, so that the sort reads no entry again.
    const auto consider = [&](std::uint32_t slot) {
        Entry& e = m_entries[slot];
        if (e.stamp == m_stamp)
            return;
        e.stamp = m_stamp;
        if (e.place == Entry::kAlways
            || (e.left <= right && left <= e.right && e.top <= bottom && top <= e.bottom)) {
            if (many)
                marked[slot >> 6] |= std::uint64_t(1) << (slot & 63);
            else
                m_found.emplace_back(e.key, e.shape);
        }
    };
    for (std::int64_t y = y0; y <= y1; ++y) {
        for (std::int64_t x = x0; x <= x1; ++x) {
            const Cell& cell = m_cells[std::size_t(y * m_columns + x)];
            const std::uint32_t* const first = m_cellSlots.data() + cell.begin;
            for (const std::uint32_t* it = first; it != first + cell.count; ++it)
                consider(*it);
        }
    }
    for (std::int64_t y = y0 / m_coarseFactor; y <= y1 / m_coarseFactor; ++y)
        for (std::int64_t x = x0 / m_coarseFactor; x <= x1 / m_coarseFactor; ++x)
            for (const std::uint32_t slot : m_coarse[std::size_t(y * m_coarseColumns + x)])
                consider(slot);
    for (const std::uint32_t slot : m_wide)
        consider(slot);
    for (const std::uint32_t slot : m_always)
        consider(slot);
    if (many) {
        for (std::size_t w = 0; w < marked.size(); ++w) {
            for (std::uint64_t bits = marked[w]; bits != 0; bits &= bits - 1) {
                const Entry& e = m_entries[w * 64 + std::size_t(std::countr_zero(bits))];
                m_found.emplace_back(e.key, e.shape);
            }
        }
    }
    // One cell's slots stand mostly in the array's order already.
    const auto byKey = [](const Found& a, const Found& b) { return a.first < b.first; };
    if (!std::is_sorted(m_found.begin(), m_found.end(), byKey))
        std::sort(m_found.begin(), m_found.end(), byKey);
    for (const Found& found : m_found)
        out.push_back(found.second);
    return true;
}

std::vector<std::int64_t> CShapeIndex::Tables() const
{
    std::vector<std::int64_t> t{m_originX, m_originY, m_cellSize, m_columns, m_rows, std::int64_t(m_stamp),
                                std::int64_t(m_live), std::int64_t(m_builtWith), std::int64_t(m_insertedSinceBuild),
                                m_broken, m_unusable};
    const auto list = [&t](const auto& v) {
        t.push_back(std::int64_t(v.size()));
        t.insert(t.end(), v.begin(), v.end());
    };
    t.push_back(std::int64_t(m_entries.size()));
    for (const Entry& e : m_entries)
        t.insert(t.end(), {std::int64_t(reinterpret_cast<std::intptr_t>(e.shape)), e.key, e.left, e.top, e.right,
                           e.bottom, e.listPosition, e.stamp, e.place, e.dirty});
    t.push_back(std::int64_t(m_cells.size()));
    for (const Cell& cell : m_cells)
        t.insert(t.end(), {cell.begin, cell.count, cell.room});
    list(m_cellSlots);
    list(m_free);
    list(m_dirty);
    list(m_wide);
    t.insert(t.end(), {m_coarseFactor, m_coarseColumns, m_coarseRows});
    for (const auto& cell : m_coarse)
        list(cell);
    list(m_always);
    std::vector<std::pair<std::intptr_t, std::uint32_t>> borrowed;
    for (const auto& [shape, slot] : m_borrowed)
        borrowed.emplace_back(reinterpret_cast<std::intptr_t>(shape), slot);
    std::sort(borrowed.begin(), borrowed.end());
    t.push_back(std::int64_t(borrowed.size()));
    for (const auto& [shape, slot] : borrowed)
        t.insert(t.end(), {std::int64_t(shape), std::int64_t(slot)});
    return t;
}
