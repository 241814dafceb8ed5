#pragma once
// CVQShape: the common base of every drawing object. A shape's geometry is
// a list of defining points (shape points) that each kind stores in its own
// way and exposes through GetNumShapePoints, GetShapePoint and
// SetShapePoint; most of the base's operations are written in terms of
// those three and of the handle, edge and extents operations, so a kind
// overrides only what its geometry does differently.
//
// The virtual operations below stand in a fixed order (the framework's
// GetRuntimeClass, the destructor and Serialize come first); every caller
// works through them without knowing a shape's kind.
//
// Datum: the reference point the Resize palette shows and MoveDatumTo puts
// onto a target. Its code: -2 the centre, -1 a custom point kept as it is,
// 0 .. n - 1 that shape point; -3 only as an argument of SetDatumCode,
// meaning the kind's default. The stored datum is a cache that the
// transforms move along and RefreshDatum re-derives.
//
// Extents: the cached bounding rectangle of the shape points, edges
// included, without the pen (InflateForPen adds it). Every operation that
// changes the geometry ends with UpdateExtents, except MoveBy (which offsets
// them) and Flip (which keeps them).
//
// The attached label (an area label, or a dimension's value text) is a shape
// of its own that stands in a layer, which owns it. A shape never destroys
// its label, except through SetAttachedLabel, DeleteAttachedLabel and the
// area-label operations, and those require that no layer holds it any more.
//
// Where the base's operations live:
//   VQShape.cpp           construction, the archive form and copies, the
//                         information fields and attached label, datum and
//                         extents, attributes (pen, fill, parallel, text),
//                         shape points, handles and edges, and the hooks
//                         only some kinds fill in (smoothing, decomposition,
//                         the tracking record, file output)
//   VQShapeTransforms.cpp the empty drawing hooks, hit tests of outline,
//                         handles and edges, and the transforms (move, rotate,
//                         scale, flip, mirror, datum moves)
//   VQShapeDraw.cpp       drawing the handles and the end marks' share of
//                         the painted area
//   VQShapeTracking.cpp   the modal drag of one handle
//   VQShapeLinks.cpp      vertex links and their propagation
//   VQShapeMeasures.cpp   measurements in real units, the report information
//                         fields and the Resize palette's fields
//   VQShapeAreaLabel.cpp  Show Area and Hide Area, and the area text
//   VQShapePatterns.cpp   pattern references of the pen
// (VQShapeArray.cpp holds CVQShapeArray, a layer's array of shapes.)

#include "kernel/FillModel.h"
#include "kernel/LongRect.h"
#include "kernel/Measures.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "model/ResizeInfo.h"
#include "model/ShapeVisitor.h"
#include "kernel/TextParams.h"
#include "model/TrackContext.h"
#include "model/InfoFields.h"
#include "platform/CString.h"
#include "platform/Object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class CDrawContext;
class CEdge;
class CLinkVertexContext;
class CLinkVertexList;
class CMapper;
class CPackedItem;
class CRgn;
class CShapeIndex;
class CVQDimStr;
class CVQReportRow;
class CVQShapeArray;
class DrawingTables;
class IShapeViewServices;

class CVQShape : public CObject {
    DECLARE_SERIAL(CVQShape)
public:
    // Datum codes.
    static constexpr std::int16_t kDatumDefault = -3;   // argument only
    static constexpr std::int16_t kDatumCenter = -2;
    static constexpr std::int16_t kDatumCustom = -1;

    // Pivot kinds of Rotate.
    static constexpr std::int16_t kPivotCenter = 0;
    static constexpr std::int16_t kPivotDatum = 1;
    static constexpr std::int16_t kPivotPoint = 2;

    // Half the side of a handle's box, in pixels.
    static constexpr int kHandleHalfSize = 5;

    // The number of information fields; the first is the name.
    static constexpr int kInfoFields = 5;
    using InfoArray = InfoFields;

    // The default pen, rotation 0, datum at the centre (0, 0), extents
    // (0, 0, 0, 0), unlocked, no information, no label.
    CVQShape();
    // Frees the pen's own bitmap; leaves the attached label alone.
    ~CVQShape() override;
    CVQShape(const CVQShape&) = delete;
    CVQShape& operator=(const CVQShape&) = delete;

    // ==== the virtual operations, in their fixed order ====

    // The common members: pen, rotation (int32), datum code (int16), datum,
    // extents, locked byte, the five information strings, and the attached
    // label as an object reference. Every kind writes these first.
    void Serialize(CArchive& ar) override;

    // The outline is closed: closed figures take no end marks.
    virtual bool IsClosed() const;
    // The code SetDatumCode uses in place of an invalid one; 0 in the base.
    virtual int GetDefaultDatumCode() const;
    // The custom datum used when the default code is -1; shape point 0.
    virtual LongPoint GetDefaultDatumPoint() const;
    // The mean of the shape points, truncated toward zero; (0, 0) for a
    // shape without points.
    virtual LongPoint GetCenterPoint() const;
    virtual LongPoint GetDatum() const;
    // A custom datum: code -1.
    virtual void SetDatumPoint(const LongPoint& point);
    virtual void SetDatumCode(std::int16_t code);
    // The bounding rectangle of the shape points from the empty start
    // rectangle, which a shape without points gives back.
    virtual LongRect CalcExtents() const;
    // Grows the rectangle to what the pen paints: half or all of the pen's
    // width by its position, and for open outlines the end marks.
    virtual void InflateForPen(LongRect& rect) const;
    virtual void UpdateExtents();
    virtual LongRect GetExtents() const;
    virtual void SetExtents(const LongRect& rect);
    virtual const PenModel& GetPenModel() const;
    // SetPenModelMasked with every part.
    virtual void SetPenModel(const PenModel& pen);
    // Copies the masked parts (PenModel's mask bits) and updates the
    // extents. End marks are refused (false) for closed, radial and parallel
    // shapes and for dimensions; the other parts are still taken.
    virtual bool SetPenModelMasked(const PenModel& pen, int mask);
    // The whole pen, with no checks and no extents update.
    virtual void CopyPenModelFrom(const PenModel& pen);
    virtual bool IsFilled() const;
    // The base answers a shared record of no fill.
    virtual const FillModel& GetFillModel() const;
    // The base has no fill and ignores it.
    virtual void SetFillModel(const FillModel& fill);
    // The fill region in device pixels; the base has none.
    virtual bool GetFillRegion(CRgn& region, CDrawContext& dc) const;
    // Applies the masked parts (FillModel's mask bits) through
    // GetFillModel and SetFillModel.
    virtual void SetFillModelMasked(const FillModel& fill, int mask);
    virtual void SetFillOpacity(int opacity);
    // False for shapes without a fill.
    virtual bool GetFillOpacity(int& opacity) const;
    virtual bool IsParallel() const;
    // Whether the shape is an associative dimension, whose own format sets
    // the marks at its line ends (the pen's end marks never do).
    virtual bool IsAssociativeDimension() const { return false; }
    // The base answers a shared record.
    virtual const ParallelAttr& GetParallelAttr() const;
    virtual void SetParallelAttr(const ParallelAttr& attr);
    // Whether the shape takes the text settings the mask (TextParams' mask
    // bits) asks for.
    virtual bool HasTextParams(int mask) const;
    // The base answers the shared default record.
    virtual const TextParams& GetTextParams() const;
    virtual void SetTextParams(const TextParams& params);
    // Takes the masked settings and, given a context, lays the text out again.
    virtual void ApplyTextParams(const TextParams& params, int mask, CDrawContext* dc);
    // Circles and arcs.
    virtual bool IsRadial() const;
    virtual LongPoint GetRadialCenter() const;
    virtual LongPoint GetRadii() const;
    virtual int GetNumShapePoints() const;
    virtual LongPoint GetShapePoint(int index) const;
    virtual void SetShapePoint(int index, const LongPoint& point);
    // The first shape point near the point (IsNearPoint), or -1.
    virtual int FindShapePoint(const LongPoint& point) const;
    virtual LongPoint GetFirstShapePoint() const;
    virtual LongPoint GetLastShapePoint() const;
    // The base: one handle per shape point, at the point.
    virtual int GetNumHandles() const;
    virtual LongPoint GetHandle(int index) const;
    virtual int GetNumEdges() const;
    // A new copy of one outline edge; null in the base.
    virtual std::unique_ptr<CEdge> CreateEdge(int index) const;
    // The first edge under the device point, or null.
    virtual std::unique_ptr<CEdge> FindEdgeAt(const POINT& point, const CMapper& mapper) const;
    // The fill (when there is one), then the outline with the shape's pen.
    // The base draws nothing.
    virtual void Draw(CDrawContext& dc) const;
    virtual void DrawFill(CDrawContext& dc) const;
    // A handle at every handle point, locked handles for a locked shape.
    virtual void DrawHandles(CDrawContext& dc) const;
    virtual void DrawOutline(CDrawContext& dc) const;
    // The outline traced into the context's open path for the fill region.
    virtual void DrawPathForFill(CDrawContext& dc) const;
    // HitTestFill, else HitTestOutline.
    virtual bool HitTest(const POINT& point, const CMapper& mapper) const;
    virtual bool HitTestOutline(const POINT& point, const CMapper& mapper) const;
    virtual bool HitTestFill(const POINT& point, const CMapper& mapper) const;
    // The handle whose box holds the device point, the last one where boxes
    // overlap; -1 when none.
    virtual int FindHandleAt(const POINT& point, const CMapper& mapper) const;
    // Moves the points, the datum and the cached extents; the datum code
    // stays, the attached label stays where it is.
    virtual void MoveBy(const LongPoint& offset);
    // Moves the shape (and its shown area label) so that the datum lies on
    // the target.
    virtual void MoveDatumTo(const LongPoint& target);
    // Every point times the factor (unless it is 0), rounded half away from
    // zero, then times numerator / denominator with MulDiv; about the
    // drawing's origin. The denominator must not be 0.
    virtual void Scale(const ScalePair& scale, double factor);
    // Maps the points from the source rectangle onto the destination, which
    // may be inverted (mirroring the rotation). The source must have width
    // and height. A kind that cannot take the result hands back a
    // replacement; the base never does and leaves the argument alone.
    virtual void MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement);
    // Rotates counterclockwise about the centre, the datum or the given point.
    virtual void Rotate(Fixed angle, std::int16_t pivotKind, const LongPoint& pivot);
    // Reflects about the line through a and b; the datum becomes custom.
    virtual void MirrorAboutLine(const LongPoint& a, const LongPoint& b);
    // Reflects about a vertical line (vertical false) or a horizontal one
    // through the doubled centre (left + right, top + bottom of a
    // rectangle), or through the middle of the extents when it is null. The
    // datum becomes custom; the extents are kept.
    virtual void Flip(bool vertical, const LongPoint* doubledCentre);
    // Refreshes a measured text after a change of geometry: the base
    // re-measures a shown area label.
    virtual void UpdateMeasureText(IShapeViewServices& view);
    // Replaces palette-index colours by plain RGB from the document's
    // palette; with convertPatterns, pen patterns beyond the factory ones
    // become own bitmaps (for stationery).
    virtual void ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns);
    // Dimensions take the document's format and standard again.
    virtual void ApplyDimFormat(const CMapper& mapper);
    // The first shape point inside the rectangle (edges included), written
    // to out; -1 when none. Objects made of others (groups, compound
    // outlines) answer only when searchComposites is set: snapping to object
    // points sets it, picking a datum does not.
    virtual int FindShapePointInRect(LongPoint& out, const LongRect& rect, std::int16_t searchComposites) const;
    // Smooth and Unsmooth; the base takes neither.
    virtual bool CanSmooth() const;
    virtual void Smooth();
    virtual bool IsSmoothed() const;
    virtual void Unsmooth();
    // Whether Decompose gives the plain shapes that make the object up
    // (appended to out, owned by the caller).
    virtual bool CanDecompose() const;
    virtual void Decompose(std::vector<CVQShape*>& out) const;
    // Vertex editing: whether the shape takes new vertices, possibly through
    // a replacement it hands back.
    virtual bool PrepareVertexEdit(CVQShape*& replacement);
    // The edge index where a vertex clicked at the device point goes; -1.
    virtual int FindVertexInsertion(const POINT& point, const CMapper& mapper);
    virtual bool CanDeleteVertex() const;
    virtual void DeleteVertex(int index, CVQShape*& replacement);
    // Tracking: a record holding a copy of what the handle changes, or null
    // when the handle cannot be tracked (always, in the base).
    virtual std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                              const CMapper& mapper);
    virtual void TrackMove(Fixed x, Fixed y, CTrackContext& track);
    virtual void TrackShowSize(CTrackContext& track);
    virtual void TrackDraw(CDrawContext& dc, const CTrackContext& track) const;
    virtual void TrackComplete(CTrackContext& track);
    // The shape can carry an area label.
    virtual bool HasArea() const;
    // The area in square real units; 0 in the base.
    virtual long double GetArea(const ScalePair& scale) const;
    // Deselects, repaints and deletes the attached label of a shape with an area.
    virtual void RemoveAreaLabel(IShapeViewServices& view);
    // The attached label while it is shown, else null. A label answers its
    // owner, the shape it is selected with.
    virtual CVQShape* GetShownAreaLabel() const;
    // Sizes in real units: in the shape's own (unrotated) frame, the larger
    // of the two, the perimeter (the larger size in the base), the extents'
    // width and height, and the area that reports total.
    virtual long double GetWidthMeasure(const ScalePair& scale) const;
    virtual long double GetHeightMeasure(const ScalePair& scale) const;
    virtual long double GetMaxSizeMeasure(const ScalePair& scale) const;
    virtual long double GetLengthMeasure(const ScalePair& scale) const;
    virtual long double GetExtentWidth(const ScalePair& scale) const;
    virtual long double GetExtentHeight(const ScalePair& scale) const;
    virtual long double GetTotalArea(const ScalePair& scale) const;
    // Report codes 9 to 13: the number in information field 1 to 5.
    virtual int GetInfoFieldNumber(std::int16_t code) const;
    // Whether the information fields agree with every non-empty cell of the
    // value row under a column the criteria row ties to a field.
    virtual bool MatchesInfoCriteria(const CVQReportRow& criteria, const CVQReportRow& values) const;
    // The Resize palette's fields for the kind; null in the base.
    virtual const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const;
    // The base fills the datum slots.
    virtual void GetResizeInfo(ResizeInfo& info, int& handle) const;
    // The base moves the shape so that its datum lands on the datum slots.
    virtual void ApplyResizeInfo(const ResizeInfo& info, int handle);
    // The handle the palette's vertex pick chooses: FindHandleAt.
    virtual int FindHandleAtPoint(const POINT& point, const CMapper& mapper) const;
    // Hands the shape to the visitor's Visit of its kind (see ShapeVisitor.h).
    virtual void Accept(ShapeVisitor& visitor) const { visitor.VisitShape(*this); }
    // The drawing objects the shape stands for: 1 in the base.
    virtual int CountShapes() const;
    // Pattern bookkeeping, for shapes that travel between documents (see
    // PatternRefs.h): marks the item-list positions the shape uses, maps
    // them into a target document, turns them into own bitmaps against an
    // item list, attaches them to a target list, or copies what they name
    // into a target document.
    virtual void MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const;
    virtual void RemapPatterns(DrawingTables& target, std::span<const int> map);
    virtual void DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map);
    virtual void AttachPatterns(std::vector<CPackedItem>& target, const DrawingTables& source, std::span<int> map);
    virtual void CopyPatternsTo(DrawingTables& target, const DrawingTables& source);
    // Link propagation: the shape (a group its members) joins the moved shapes.
    virtual void CollectShapes(std::vector<CVQShape*>& shapes);
    // After the shape moved, moves the shapes linked to it, and theirs in
    // turn, each once. A locked linked shape ends it with CUserException.
    virtual void PropagateLinks(CLinkVertexContext& context);
    // Moves this shape's vertex onto the other shape's handle.
    virtual void FollowLinkedVertex(IShapeViewServices* view, int vertex, CVQShape* other, int otherVertex);
    // Dimensions re-derive themselves from the edge a-b of the moved shape.
    virtual void UpdateFromLinkedShape(IShapeViewServices* view, int vertex, CVQShape* moved, int vertexA,
                                       int vertexB);
    // Appends the handle under the device point with this shape.
    virtual void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes,
                                  const POINT& point, const CMapper& mapper);
    // Removes the shape's links; true when a group that lost one holds a
    // locked shape.
    virtual bool RemoveLinks(CLinkVertexList& links);
    // Links naming the old shape name this one.
    virtual void ReplaceInLinks(CLinkVertexList& links, const CVQShape* old);
    virtual bool FindLink(const CLinkVertexList& links, int vertex, CVQShape** partner) const;
    // This shape when one of its edges equals the edge and both its ends are
    // shape points (their indices written), else null.
    virtual CVQShape* FindMatchingEdge(const CEdge& edge, int& startIndex, int& endIndex);

    // ==== non-virtual operations ====

    // A deep copy through an archive in memory (no document: opacity always
    // travels). The copy's label is a copy of its own, held by no layer and
    // pointing back at the copy; the caller decides what becomes of it.
    std::unique_ptr<CVQShape> CreateCopy() const;
    // Destroys a shape made by CreateCopy together with its label.
    static void DeleteCopy(CVQShape* copy);

    const InfoArray& GetInfoArray() const { return m_info; }
    void SetInfoArray(const InfoArray& info)
    {
        m_info = info;
        m_info.Compact();
    }
    void GetInfo(CString& f1, CString& f2, CString& f3, CString& f4, CString& f5) const;
    void SetInfo(const CString& f1, const CString& f2, const CString& f3, const CString& f4,
                 const CString& f5);

    CVQDimStr* GetAttachedLabel() const { return m_pLabel; }
    // Destroys the current label, which no layer may still hold; takes the
    // new one (which may stand in a layer) and points it back at this shape.
    CVQDimStr* SetAttachedLabel(CVQDimStr* label);
    // Destroys the label, which no layer may still hold.
    void DeleteAttachedLabel();
    // Hands the label over without destroying it.
    CVQDimStr* DetachLabel();
    bool HasAreaLabel() const;

    // After a change of geometry: an indexed or centre datum follows its
    // point; a custom datum outside the extents gives way to the default.
    void RefreshDatum();

    // Show Area and Hide Area.
    void ShowAreaLabel(bool show, IShapeViewServices& view);

    // True when q lies in the handle box around h: h - 5 <= q < h + 5 on
    // both axes.
    static bool IsPointInHandleBox(const POINT& h, const POINT& q);
    // Re-orders the four corners of a rotated rectangle after a transform:
    // corner 0 stays the pivot and the others follow in LongRect::GetCorner
    // order of the unrotated rectangle it spans with corner 2.
    void NormalizeRotatedCorners(std::array<LongPoint, 4>& corners) const;

    // Drags one handle with the mouse: the view's tracking source delivers
    // the input until the left button is released (the copy is written back
    // when the handle moved) or the drag is given up (Esc, the right button,
    // the mouse lost). point is where the button went down, in the view's
    // scrolled device pixels; clip, in client pixels, limits the feedback.
    // True when the shape changed; the caller then propagates its links.
    bool TrackHandleDrag(int handle, const POINT& point, IShapeViewServices& view, const RECT* clip = nullptr);
    // The point about which a tracking record of handle -2 turns the copy:
    // the centre of the cached extents, the datum or the record's point.
    LongPoint GetTrackRotationPivot(const TrackRotation& rotation) const;

    // Whether a layer's array holds the shape.
    bool IsHeldByLayer() const { return m_layerHolds > 0; }

    // The centre of the cached extents, as the transforms and drags take it.
    LongPoint GetExtentsCenter() const;
    // Whether the device point lies within margin pixels of the shape's
    // computed extents: the quick test before a costlier hit test.
    bool IsNearExtents(const POINT& point, const CMapper& mapper, int margin) const;

    // ==== members ====
    PenModel m_pen;
    Fixed m_rotation = 0;                  // 0 .. 360 degrees
    std::int16_t m_datumCode = kDatumCenter;
    LongPoint m_datum;
    LongRect m_extents;
    BYTE m_locked = 0;                     // 0 or 1
    // Scratch state of one pass over many objects (deleting a selection
    // marks the doomed ones here instead of looking them up in a map); 0
    // outside such a pass. It sits in what was padding: no shape grows.
    BYTE m_passMark = 0;
    InfoArray m_info;

protected:
    // The common fill shape's and pen's palette resolution.
    static void ResolvePaletteColor(const DrawingTables& doc, BYTE kind, std::int32_t& value);
    // After reading: a datum code that names no shape point of the kind
    // (only a damaged file holds one) keeps the stored datum as a custom one.
    void DropDanglingDatumCode();
    // InflateForPen as if the pen stood at the position.
    void InflateForPenAt(LongRect& rect, PenPosition position) const;
    // The text of an area label for the shape's area at the active scale.
    CString FormatAreaText(IShapeViewServices& view) const;

    CVQDimStr* m_pLabel = nullptr;         // not owned: the layer holds it

private:
    // The end marks' share of InflateForPen, for open outlines.
    void InflateForEndMarks(LongRect& rect) const;
    // The stationery conversion of a pen pattern into an own bitmap.
    void ConvertPenPattern(const DrawingTables& doc);

    // Tells the spatial index that files the shape that its geometry moved.
    void NoteGeometryChanged();

    friend class CVQShapeArray;
    friend class CShapeIndex;
    int m_layerHolds = 0;                  // how many layer arrays hold the shape
    CShapeIndex* m_pIndex = nullptr;       // the index that files the shape, if any
    std::uint32_t m_indexSlot = 0;         // its entry there
};
