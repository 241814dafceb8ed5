#pragma once
// CShapeIndex: a uniform grid over one shape array, so that a click, a snap
// or a paint looks only at the objects near the point or rectangle instead
// of walking every object of a layer.
//
// Each object is filed under its reach: the union of its cached extents, its
// computed extents and the box of its shape points (a group adds its
// members' reach). Pens, end marks and pixel tolerances are left to the
// caller, who grows the query rectangle by the most any of them can add; so
// a change of pen never moves an object in the grid. Objects whose hit test
// or snap points may lie beyond that reach (texts, dimensions and other
// kinds that measure themselves from more than their points) are kept on a
// list that every query returns whole.
//
// The array tells the index of every insertion and removal; an object tells
// it when its geometry changes (UpdateExtents, SetExtents, MoveBy, Flip, a
// load), which only marks it: the grid is brought up to date at the next
// query, so a drag that moves an object many times between queries pays
// once. Queries answer the objects front first, in the array's order, which
// the index keeps as increasing keys (no renumbering when an object is put
// in front).

#include "kernel/LongRect.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

class CVQShape;

class CShapeIndex {
public:
    // Files the objects of the array, index 0 the frontmost. A large array
    // is measured and filed in runs side by side, parts of them (0: one
    // for each core that may run, one for a small array; tests ask for
    // more), into the very tables one part makes.
    explicit CShapeIndex(const std::vector<CVQShape*>& shapes, unsigned parts = 0);
    // Leaves the objects alone (they may be gone): an array that drops its
    // index while it holds objects calls Detach first.
    ~CShapeIndex();
    // Clears the back pointers of the objects filed here (all alive).
    void Detach();
    CShapeIndex(const CShapeIndex&) = delete;
    CShapeIndex& operator=(const CShapeIndex&) = delete;

    // The object now stands at position in the array (shapes, after the
    // insertion). False when the index cannot keep up and must be rebuilt.
    bool Inserted(const std::vector<CVQShape*>& shapes, int position);
    // The same for count objects standing from position on, none of them
    // filed yet.
    bool InsertedRun(const std::vector<CVQShape*>& shapes, int position, int count);
    // The object left the array.
    void Removed(CVQShape* shape);
    // The object's geometry changed (from the object).
    void Changed(std::uint32_t slot);
    // The object is being destroyed (from the object).
    void Forget(std::uint32_t slot);
    // How many of the objects filed here changed their geometry since the
    // last MarkUnchanged (or since the index was built), each counted once:
    // what an undo step reads to tell an edit of a few objects from one of
    // most of them before it writes anything.
    std::size_t ChangedSinceMark() const { return m_counted.size(); }
    void MarkUnchanged();
    // The array and its objects are about to be freed on another thread:
    // the tables' memory serves the next index built on this one, as the
    // index's end would give it. What is left answers no query and finds
    // nothing to forget; the objects may still name it until they go.
    void GiveBackTables();

    // Whether the index has drifted far enough from the array's contents that
    // a rebuild pays (or can no longer order an insertion).
    bool NeedsRebuild() const;

    // The objects whose reach meets the rectangle (edges included), front
    // first, appended to out. False, with out untouched, when the rectangle
    // covers so much of the array that a plain walk of the array is cheaper.
    bool Query(const LongRect& rect, std::vector<CVQShape*>& out);
    // The order key of an object of the array; false when it is not filed.
    bool KeyOf(const CVQShape* shape, std::int64_t& key) const;
    // Whether the object is filed.
    bool Files(const CVQShape* shape) const { return SlotOf(shape) != UINT32_MAX; }

    // Where the object would be filed: its reach, or false for objects that
    // every query returns.
    static bool ReachOf(const CVQShape& shape, LongRect& reach);
    // distance / size for 0 <= distance < 2^40 and 0 < size < 2^40, with
    // inverse = 1.0 / size: a multiplication put right where it rounds
    // across a whole number (a division costs many times more, and a build
    // takes four for each object).
    static std::int64_t Quotient(std::int64_t distance, std::int64_t size, double inverse)
    {
        std::int64_t q = std::int64_t(double(distance) * inverse);
        if (q * size > distance)
            --q;
        else if ((q + 1) * size <= distance)
            ++q;
        return q;
    }
    // Fewer changed objects than this are filed again one by one: shifting
    // the grid walks every entry (tests make it smaller).
    static std::size_t s_shiftMinimum;

    // A move of many objects of the array by one offset, each object told
    // (MovedInMove) right after it moved, while its memory is at hand: an
    // object whose reach moved by the offset alone takes its new reach
    // there and keeps its cells, and once the move ends the grid follows
    // those by its origin, so that the next query measures none of them
    // again (without such a move it measures every changed object anew).
    // An object told of that did not move by the offset alone, or that is
    // changed again after, is filed anew at the next query as any other.
    // False, with nothing begun, when the index cannot follow the move so
    // (broken, moving is fewer than half of its objects, or the origin
    // would leave the range where its cells are exact).
    bool BeginMove(const LongPoint& offset, std::size_t moving);
    void MovedInMove(const CVQShape& shape);
    // Ends the move begun: the grid follows the objects told of, or, when
    // too few of them moved by the offset alone, each is filed anew at the
    // next query. Nothing is thrown: without memory the index is built
    // again at the next query.
    void EndMove() noexcept;
    // The index that files the object (none for one that only a borrowed
    // entry holds).
    static CShapeIndex* FilingIndexOf(const CVQShape& shape);

    // Every table of the index and its state, flattened, for tests that
    // compare two builds.
    std::vector<std::int64_t> Tables() const;

private:
    // Zero throughout (Entry{}) is a free entry. Left unwritten when made
    // (the build writes every entry whole, and a new slot is set to Entry{}).
    struct Entry {
        enum : std::uint8_t { kFree, kGrid, kWide, kAlways };
        CVQShape* shape;
        std::int64_t key;
        // The reach as filed (a reach is always a rectangle of coordinates).
        std::int32_t left, top, right, bottom;
        // The entry's position on the wide or the always list.
        std::uint32_t listPosition;
        // The last query that looked at the entry (below kStampEnd), where
        // it is filed, whether its object changed since, and whether that
        // object is counted among those changed since the last mark.
        std::uint32_t stamp : 28;
        std::uint32_t place : 2;
        std::uint32_t dirty : 1;
        std::uint32_t counted : 1;
    };
    // Storage whose new elements are left as they are where the type allows
    // it (a million entries cleared only to be written at once cost a pass
    // over all of their memory).
    template <class T>
    struct Unwritten : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = Unwritten<U>;
        };
        Unwritten() = default;
        template <class U>
        Unwritten(const Unwritten<U>&) noexcept
        {
        }
        template <class U, class... Args>
        void construct(U* at, Args&&... args)
        {
            if constexpr (sizeof...(Args) == 0)
                ::new (static_cast<void*>(at)) U;
            else
                ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    };
    using Entries = std::vector<Entry, Unwritten<Entry>>;
    using CellSlots = std::vector<std::uint32_t, Unwritten<std::uint32_t>>;
    static constexpr std::uint32_t kStampEnd = std::uint32_t(1) << 28;
    // The slots filed in one cell: count of them from begin in m_cellSlots,
    // with room for that many before the cell has to move to the end of
    // m_cellSlots with more. Left unwritten when made: a build writes every
    // cell whole.
    struct Cell {
        std::uint32_t begin;
        std::uint32_t count;
        std::uint32_t room;
    };
    using CellTable = std::vector<Cell, Unwritten<Cell>>;

    // What one run of the array gathers in a build (defined with it).
    struct BuildPart;
    // A part's count of the slots it files in a cell, then its next place.
    struct CellCount {
        std::uint32_t count = 0;
    };
    // The build's passes over one run: the objects claimed and measured,
    // counted into cells and lists, then filed.
    template <bool kShared>
    void MeasurePart(const std::vector<CVQShape*>& shapes, BuildPart& part);
    void CountPart(BuildPart& part);
    void FillPart(BuildPart& part);
    // Files an object new to the index under the key.
    void FileNew(CVQShape* shape, std::int64_t key);
    std::uint32_t NewSlot();
    // Files the entry under its reach (measured anew with measure).
    void File(std::uint32_t slot, bool measure);
    void Unfile(std::uint32_t slot);
    void Release(std::uint32_t slot);
    void PutOn(std::vector<std::uint32_t>& list, std::uint32_t slot, std::uint8_t place);
    void TakeOff(std::vector<std::uint32_t>& list, std::uint32_t slot);
    void AddToCell(std::size_t cell, std::uint32_t slot);
    void Refresh();
    // Most objects of the grid moved by one offset (a layer moved whole, or
    // such a move undone): the grid follows them by its origin, and only the
    // others are filed again. False, with nothing changed, when too few of
    // them moved alike.
    bool ShiftGrid();
    // The grid's origin moves by the offset, the entries stamped with the
    // present stamp (alike of them, their reach moved by the offset already)
    // keeping their cells; the other entries of the grid are filed again,
    // measured anew when marked changed.
    void FollowBy(std::int64_t dx, std::int64_t dy, std::size_t alike, std::size_t filed);
    // A stamp no query nor shift has used.
    void NextStamp();
    // Whether the origin moved by the offset stays where the cells are exact.
    bool OriginMayMoveBy(std::int64_t dx, std::int64_t dy) const;
    std::uint32_t SlotOf(const CVQShape* shape) const;
    // The column and the row of a coordinate, those beyond the grid in its
    // border cells.
    std::int64_t CellX(std::int64_t x) const
    {
        return x <= m_originX ? 0 : std::min(Cells(x - m_originX), m_columns - 1);
    }
    std::int64_t CellY(std::int64_t y) const
    {
        return y <= m_originY ? 0 : std::min(Cells(y - m_originY), m_rows - 1);
    }
    std::int64_t Cells(std::int64_t distance) const { return Quotient(distance, m_cellSize, m_perCell); }

    // Wide objects are filed in a coarse grid whose cell is a square of
    // m_coarseFactor cells of the grid, when they span at most as many of
    // its cells as an object of the grid does; the wider ones stay on the
    // wide list. An entry filed there has kInCoarse for its list position.
    static constexpr std::uint32_t kInCoarse = UINT32_MAX;
    void FileWide(std::uint32_t slot);
    // The coarse cells of an entry's reach; false when too many.
    bool CoarseCells(const Entry& e, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1, std::int64_t& y1) const;
    void SetUpCoarse();

    Entries m_entries;
    std::vector<std::uint32_t> m_free;
    std::vector<std::uint32_t> m_dirty;
    // The slots counted as changed since the last mark.
    std::vector<std::uint32_t> m_counted;
    // Objects whose reach spans too many cells even of the coarse grid,
    // and objects filed nowhere.
    std::vector<std::uint32_t> m_wide;
    std::vector<std::vector<std::uint32_t>> m_coarse;
    std::int64_t m_coarseFactor = 1, m_coarseColumns = 0, m_coarseRows = 0;
    std::vector<std::uint32_t> m_always;
    CellTable m_cells;
    // Past a cell's count its slots are unset.
    CellSlots m_cellSlots;
    // Objects filed here while another array's index holds their back
    // pointer (an object standing in two arrays for a moment).
    std::unordered_map<const CVQShape*, std::uint32_t> m_borrowed;
    std::int64_t m_originX = 0, m_originY = 0, m_cellSize = 1;
    double m_perCell = 1.0;   // 1 / m_cellSize
    std::int64_t m_columns = 1, m_rows = 1;
    std::uint32_t m_stamp = 0;
    std::size_t m_live = 0;
    std::size_t m_builtWith = 0;
    std::size_t m_insertedSinceBuild = 0;
    bool m_broken = false;
    bool m_unusable = false;
    // A move begun (BeginMove): its offset and how many entries moved by it
    // alone so far.
    bool m_moving = false;
    std::int64_t m_moveX = 0, m_moveY = 0;
    std::size_t m_movedAlike = 0;
    // A query's objects with their keys.
    using Found = std::pair<std::int64_t, CVQShape*>;
    std::vector<Found> m_found;
};

// Objects moved by one offset in one pass (a nudge, a drop, a move undone or
// made again), each told right after it moved: the index that files the
// first of them follows the move (CShapeIndex::BeginMove) until the batch
// ends. Objects of other arrays, or of an array without an index, are
// marked changed by their move as always.
class CShapeMoveBatch {
public:
    // count: how many objects the pass moves.
    CShapeMoveBatch(const LongPoint& offset, std::size_t count) : m_offset(offset), m_count(count) {}
    ~CShapeMoveBatch()
    {
        if (m_index)
            m_index->EndMove();
    }
    CShapeMoveBatch(const CShapeMoveBatch&) = delete;
    CShapeMoveBatch& operator=(const CShapeMoveBatch&) = delete;
    // After the object's MoveBy by the offset.
    void Moved(const CVQShape& shape)
    {
        if (m_refused)
            return;
        if (!m_index) {
            CShapeIndex* const index = CShapeIndex::FilingIndexOf(shape);
            if (!index)
                return;
            if (!index->BeginMove(m_offset, m_count)) {
                m_refused = true;
                return;
            }
            m_index = index;
        }
        m_index->MovedInMove(shape);
    }

private:
    LongPoint m_offset;
    std::size_t m_count;
    CShapeIndex* m_index = nullptr;
    bool m_refused = false;
};
