#pragma once
// What the drawing view does with its selection: picking and pruning it,
// moving and transforming the selected objects, their pictures for a drag
// and the links that follow them. The view owns one and hands it out
// through CSolvaneView::Selecting(); the list itself is the view's
// CViewSelection.

#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "platform/Win32.h"
#include "view/LibraryItemExchange.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CDC;
class CLayer;
class CSolvaneView;
class CViewSelection;
class CVQShape;
class PenModel;
struct CircularDupParams;
struct SelectSpecialCriteria;
struct TrackRotation;

// While one lives, the view's repaints of objects are of what is drawn over
// the drawing only (the handles): for a command that changes the selection
// and nothing of the drawing, whose repaint then copies the drawing's kept
// picture instead of drawing every object again.
class CSelectionOnlyRepaint {
public:
    explicit CSelectionOnlyRepaint(CSolvaneView& view);
    ~CSelectionOnlyRepaint();
    CSelectionOnlyRepaint(const CSelectionOnlyRepaint&) = delete;
    CSelectionOnlyRepaint& operator=(const CSelectionOnlyRepaint&) = delete;

private:
    CSolvaneView& m_view;
};

class CSelectionOperations {
public:
    explicit CSelectionOperations(CSolvaneView& view) : m_view(view) {}
    CSelectionOperations(const CSelectionOperations&) = delete;
    CSelectionOperations& operator=(const CSelectionOperations&) = delete;

    bool IsShapeSelected(const CVQShape* shape) const;
    // Records the Reselect step before an action that changes the selection
    // alone: as the selection's places in the active layer where it can,
    // else as the drawing's bytes.
    void PushReselectUndo();
    // A guard for repaints of the handles alone while it lives.
    CSelectionOnlyRepaint RepaintSelectionOnly() { return CSelectionOnlyRepaint(m_view); }
    // Empties the selection without repainting.
    void ClearSelectionList();
    // The pen the line-style sample shows: the document's current pen, or
    // with a selection whose pens share their width, the last selected one's.
    const PenModel& GetSelectionPen() const;
    // What the samples and swatches ask of the selection: whether every
    // selected object has the same value of an attribute.
    enum class Shared { kPenWidth, kEndMarks, kPenPaint, kFillPaint, kBandPaint, kPenOpacity, kFillOpacity,
                        kBandOpacity, kPenPosition, kPenRound, kCount };
    // Whether the selected objects (at least one) agree on the attribute;
    // value then gets the last selected object's (a paint as its kind in the
    // high half, its value in the low). The answer is kept until the
    // selection, the drawing or one of its objects changes, so that the
    // samples, asked after every event, walk a large selection once per
    // change and not once per mouse move.
    bool SelectionShares(Shared what, std::int64_t& value) const;
    // Whether a selected object passes the test, a function of the object
    // alone (the same function asks the same question): kept as the
    // answers of SelectionShares are.
    using ShapeTest = bool (*)(const CVQShape*);
    bool AnySelected(ShapeTest test) const;
    // Whether the selection passes the test, a function of the selection
    // and the active layer alone (the same function asks the same
    // question): kept as the answers above are, for as long as the active
    // layer stays the same too.
    using SelectionTest = bool (*)(const CViewSelection& selection, const CLayer* activeLayer);
    bool SelectionPasses(SelectionTest test) const;
    // ---- painting
    void InvalidateSelection();
    // The same area as InvalidateShape of each object: past a few dozen
    // objects one rectangle round them all, which is what the window keeps
    // for that many anyway, measured in one pass.
    void InvalidateShapes(const std::vector<CVQShape*>& shapes, bool thick);
    // ---- selection primitives
    // Selects the frontmost object of the active layer at a page-pixel
    // point (behind after, when given); true when one was found.
    bool SelectAt(int x, int y, bool extend, CVQShape* after);
    // Empties the selection, repainting each object.
    void DeselectAll();
    // Takes out of the selection the locked objects (flags 1) or the
    // dimension texts (flags 2).
    void PruneSelection(int flags);
    // Adds the objects of the active layer whose extents touch (touch) or
    // lie inside the rectangle.
    void SelectShapesInRect(const LongRect& rect, bool touch);
    // With inGroups also a member of a selected group.
    bool IsShapeSelected(const CVQShape* shape, bool inGroups) const;
    // False when the dimension is tied as a whole to an object that is
    // neither selected nor in a selected group.
    bool IsDimensionMovable(CVQShape* dimension);
    // The selected objects a press at the page pixel can meet, on a handle
    // or on the body, newest first: for a large selection known to lie in
    // the active layer, those the layer's index names within the hit
    // tests' reach of the point (true). False, out empty, where the whole
    // selection is to be walked.
    bool SelectedNear(POINT page, std::vector<CVQShape*>& out) const;
    // Moves the unlocked selected objects, newest first (only the newest
    // with onlyLast); a dimension tied to an unselected object stays.
    void MoveSelectionBy(const LongPoint& offset, bool onlyLast);
    // The objects linked to a moved object, or to the selection (with
    // wholeSelection all of it, else each object those before it), follow;
    // false when one of them is locked.
    bool PropagateShapeLinks(CVQShape* shape);
    bool PropagateSelectionLinks(bool wholeSelection);
    // The selected objects (with onlyLast the newest alone) drawn into a
    // picture at an opacity; rect gets its place in page pixels. With
    // within, the picture is only the part of the whole one inside that
    // rectangle of page pixels (the same pixels there), and only the objects
    // that reach into it are drawn, so that its cost follows what is shown
    // rather than the size of the selection.
    QImage RenderSelectionImage(RECT& rect, double opacity, int inflate, bool onlyLast = false,
                                const RECT* within = nullptr);
    // The page pixels of objects (where they are now) that show in the
    // drawing area once a drag has moved them by the shift in pixels.
    RECT DragShownRect(std::int64_t shiftX, std::int64_t shiftY);
    // The part of the selection a drag picture is drawn for: what shows,
    // with a quarter of its size round it, so that small movements need no
    // new one.
    static RECT DragPictureRect(const RECT& shown);
    // The selection as a drawing of its own with its picture, for a
    // library item; without a drawing when nothing is selected.
    SelectionDrawing MakeSelectionDrawing();
    // Deletes the selected objects that are not locked.
    void DeleteSelection();
    // The same, recorded under the action's name as a level that keeps the
    // objects deleted (Undo puts the same objects back) when nothing else
    // refers to them; false, with nothing done, when the delete must be
    // recorded by the drawing's bytes (PushUndo, then DeleteSelection).
    bool DeleteSelectionKept(int actionStringId);
    // Something selected can be moved: not a locked object or an area label.
    bool HasMovableSelection() const;
    // ---- Select Special and the objects' information fields
    // Selects the objects of the active layer that match the criteria,
    // front to back, with their shown area labels; beeps when none does.
    void SelectSpecial(const SelectSpecialCriteria& criteria);
    // The unlocked selected objects' box grown or shrunk about its centre
    // (contracting divides by the factors); 566 or 567 when it worked.
    void ScaleSelection(double xFactor, double yFactor, bool contract);
    // Turns each unlocked selected object; false when a tied object is locked.
    bool RotateSelection(Fixed angle, int pivotMode, const LongPoint* pivot);
    // The press of an align mode: the reference object's point (by the
    // reference flags) or the snapped point becomes the target.
    void OnAlignModePress(POINT page, bool toObject);
    void OnExtendModePress(POINT page);
    // Extends the selected lines onto the boundary through a and b: 551, or
    // restored with 6118 or 1011.
    void ExtendSelectionTo(const LongPoint& a, const LongPoint& b);
    // Moves the unlocked selection by the offset, a copy of it with copy,
    // onto the target layer; recorded as Move.
    void MoveSelection(const LongPoint& offset, bool copy, int targetLayer);
    // ---- rotate, mirror, distribute on line and duplication
    // (SolvaneViewSelectionTrack.cpp, SolvaneViewRotate.cpp, SolvaneViewDuplication.cpp)
    // The wireframe of the selection under a rotation record, drawn with the
    // DC's current pen and mix: locked objects, and dimensions that follow an
    // object which is not selected, are left out.
    void DrawSelectionTrack(CDC* dc, const TrackRotation* transform);
    // The press of Mirror's mode: the axis, then the selection (or copies
    // of it) mirrored about it.
    void OnMirrorModePress(POINT page);
    // The press of Distribute On Line's mode: the line, then the selection
    // spread along it.
    void OnDistributeModePress(POINT page);
    // The copies themselves, one undo step "Duplicate": along step1 (n1
    // including the original) and step2 (n2); round the centre as the
    // parameters say, by datum with byDatum, turned with rotateCopies.
    void DuplicateSelectionLinear(int n1, int n2, const LongPoint& step1, const LongPoint& step2);
    void DuplicateSelectionCircular(const CircularDupParams& params, const LongPoint& centre, bool byDatum,
                                    bool rotateCopies);

    // The alignment choices, shared by every drawing window of the process:
    // the mode (0 none yet, 1 to a reference object, 2 to a reference point,
    // 3 to the grid) and the flags of the selected objects' point and of the
    // reference's (1 datum, 2 top, 4 left, 8 bottom, 16 right; 2|8 and 4|16
    // the middles). The one-shot align buttons keep the user's choices in
    // the saved copy while their alignment runs.
    struct AlignmentSettings {
        int mode = 0;
        int selectedFlags = 0;
        int referenceFlags = 0;
        int savedMode = 0;
        int savedSelectedFlags = 0;
        int savedReferenceFlags = 0;
        bool saved = false;
        // Puts the saved copy back, when there is one.
        void RestoreSaved();
    };
    static AlignmentSettings& Alignment();

private:
    CSolvaneView& m_view;
    // The answers of SelectionShares and what they were found for: the
    // selection's, the drawing's and the view's change counts.
    struct SharedAnswers {
        std::uint64_t selection = 0;
        std::uint64_t document = 0;
        std::uint64_t objects = 0;
        bool valid = false;
        // -1 not asked yet, 0 the objects differ, 1 they agree on value.
        signed char known[std::size_t(Shared::kCount)] = {};
        std::int64_t value[std::size_t(Shared::kCount)] = {};
        std::vector<std::pair<ShapeTest, bool>> any;
        struct Passed {
            SelectionTest test;
            const CLayer* layer;
            bool answer;
        };
        std::vector<Passed> passes;
    };
    mutable SharedAnswers m_shared;
    // Whether the kept answers may serve, dropping them when what they were
    // found for changed.
    bool SharedAnswersServe() const;
};
