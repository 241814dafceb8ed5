#pragma once
// CVQGroupShape: a drawing object made of other drawing objects, groups
// included. It owns its members and answers the shape operations by passing
// them on, combining their answers where one answer is asked for.
//
// The members run from the head (index 0, the front-most) to the tail (the
// rear-most): drawing goes from the tail to the head, AddMember puts a shape
// in front, and every other pass runs from the head to the tail. A locked
// member takes no part in the pen and fill queries and changes.
//
// The group's own pen and its common fill are caches: every pen or fill
// query recomputes them from the members, and nothing else keeps them.
// Resizing maps the members onto the new rectangle; a member that cannot
// take its new shape (a circle stretched unevenly) is replaced in the list
// at once and freed when the caller commits the replacements.

#include "model/VQShape.h"
#include "platform/NestingLimits.h"

#include <unordered_map>
#include <vector>

// The tracking record of a group: a copy of its extents that a handle drag
// changes, and the offset of a move preview.
class CGroupTrackContext : public CTrackContext {
public:
    CGroupTrackContext(int handle, const TrackRotation* transform, const LongRect& rect, const CMapper* mapper)
        : CTrackContext(handle, transform), m_rect(rect), m_pMapper(mapper) {}

    LongRect m_rect;
    LongPoint m_offset{0, 0};
    // The mapper the record was made with; the members' own previews are
    // made with it.
    const CMapper* m_pMapper;
};

class CVQGroupShape : public CVQShape {
    DECLARE_SERIAL(CVQGroupShape)
public:
    // No members.
    CVQGroupShape();
    // The shapes in order, the first at the head; the group owns them.
    explicit CVQGroupShape(const std::vector<CVQShape*>& members);
    explicit CVQGroupShape(CVQShape* member);
    // Deletes the members, head first, and the members of the groups among
    // them.
    ~CVQGroupShape() override;

    // The shape's common members, then the member list: a count, then each
    // member as an object, head to tail. Neither the pen cache nor the
    // common fill is stored beyond what the shape's part holds.
    void Serialize(CArchive& ar) override;

    // ==== the group's own operations ====
    // Puts the shape at the head (in front); the group owns it.
    void AddMember(CVQShape* shape);
    // As AddMember with each shape in turn (the last ends at the head), in
    // one step however many there are.
    void AddMembers(const std::vector<CVQShape*>& shapes);
    // Appends the members in order and empties the group without deleting
    // them (Ungroup).
    void ReleaseMembers(std::vector<CVQShape*>& out);
    // Whether the shape is a member; with deep, a member group is searched
    // instead of being compared (so a subgroup itself is not found).
    bool Contains(const CVQShape* shape, bool deep) const;
    // The first member from the head hit at the device point; with deep a
    // member group is searched and its hit member answered.
    CVQShape* FindMemberAt(const POINT& point, const CMapper& mapper, bool deep) const;
    // Whether the shape is a member at any depth; when it is, the extents of
    // this group and of every group on the way to it are brought up to date.
    bool UpdateExtentsIfContains(const CVQShape* shape);
    // The union of the members' extents without their pens (subgroups by
    // their own members). Associative dimensions count only when the group
    // holds nothing else.
    LongRect GetMembersExtents() const;
    // The extents as UpdateExtents makes them, with the member groups taken
    // at the extents they hold: a reader that brings its groups up to date
    // from the innermost out spends each member once, where UpdateExtents
    // walks every group below.
    void UpdateExtentsFromMembers();
    const std::vector<CVQShape*>& GetMembers() const { return m_members; }

    // The fill the unlocked members share (kind 0 when they differ) is left
    // in the common fill, their shared fill opacity (-1 when they differ)
    // in its opacity and answered.
    virtual int GetCommonFillModel();
    // The group's common pen becomes the default pen with the colour or
    // pattern and opacity the unlocked members share (GetPenModel answers
    // it); answers the common fill opacity. The group's own pen (m_pen: the
    // default, or what a file or the user gave the group) stays, so that a
    // group read from a file writes back the pen its record had.
    virtual int GetCommonPenModel();

    // ==== the shape operations the group answers itself ====
    int GetDefaultDatumCode() const override;
    // The datum of the rear-most member that is not a group; else the
    // left-top corner of the extents.
    LongPoint GetDefaultDatumPoint() const override;
    LongPoint GetCenterPoint() const override;
    // The members' extents, each grown by its pen.
    LongRect CalcExtents() const override;
    // The members' pens are in the extents already.
    void InflateForPen(LongRect& rect) const override;
    const PenModel& GetPenModel() const override;
    bool SetPenModelMasked(const PenModel& pen, int mask) override;
    const FillModel& GetFillModel() const override;
    void SetFillModel(const FillModel& fill) override;
    void SetFillModelMasked(const FillModel& fill, int mask) override;
    void SetFillOpacity(int opacity) override;
    bool GetFillOpacity(int& opacity) const override;
    // The corners of the extents, then the middles of the top, right,
    // bottom and left sides.
    int GetNumHandles() const override;
    LongPoint GetHandle(int index) const override;
    void Draw(CDrawContext& dc) const override;
    void DrawOutline(CDrawContext& dc) const override;
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    bool HitTestFill(const POINT& point, const CMapper& mapper) const override;
    void MoveBy(const LongPoint& offset) override;
    void Scale(const ScalePair& scale, double factor) override;
    // Maps every member; the group itself is never replaced.
    void MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement) override;
    void Rotate(Fixed angle, std::int16_t pivotKind, const LongPoint& pivot) override;
    void MirrorAboutLine(const LongPoint& a, const LongPoint& b) override;
    // The members are flipped about the given centre or the middle of the
    // extents.
    void Flip(bool vertical, const LongPoint* doubledCentre) override;
    void UpdateMeasureText(IShapeViewServices& view) override;
    void ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns) override;
    void ApplyDimFormat(const CMapper& mapper) override;
    // Only when groups are searched: the first member that finds a point.
    int FindShapePointInRect(LongPoint& out, const LongRect& rect, std::int16_t searchComposites) const override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    // Corners resize in proportion about the opposite corner (freely with
    // Alt); dragged along their own diagonal past it they mirror the group.
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackShowSize(CTrackContext& track) override;
    // Moves and turns preview every member; resizes show the rectangle.
    void TrackDraw(CDrawContext& dc, const CTrackContext& track) const override;
    // Maps the members onto the dragged rectangle and commits their
    // replacements.
    void TrackComplete(CTrackContext& track) override;
    void RemoveAreaLabel(IShapeViewServices& view) override;
    long double GetTotalArea(const ScalePair& scale) const override;
    const SizeFieldsDescriptor* GetSizeFieldsDescriptor() const override;
    // The percentage (100) and the members' width and height.
    void GetResizeInfo(ResizeInfo& info, int& handle) const override;
    // A new size by the percentage or the lengths, about the corner that
    // the handle code leaves in place.
    void ApplyResizeInfo(const ResizeInfo& info, int handle) override;
    void Accept(ShapeVisitor& visitor) const override
    {
        if (!visitor.VisitGroup(*this))
            CVQShape::Accept(visitor);
    }
    // Itself and every member.
    int CountShapes() const override;
    void MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const override;
    void RemapPatterns(DrawingTables& target, std::span<const int> map) override;
    void DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map) override;
    void AttachPatterns(std::vector<CPackedItem>& target, const DrawingTables& source, std::span<int> map) override;
    void CopyPatternsTo(DrawingTables& target, const DrawingTables& source) override;
    // The members' shapes, not the group.
    void CollectShapes(std::vector<CVQShape*>& shapes) override;
    // Each member propagates with a copy of the context.
    void PropagateLinks(CLinkVertexContext& context) override;
    void CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                          const CMapper& mapper) override;
    bool RemoveLinks(CLinkVertexList& links) override;
    // From another group: each member takes the links of the other's member
    // at the same position.
    void ReplaceInLinks(CLinkVertexList& links, const CVQShape* old) override;
    // Only for any vertex (-1): whether a member has a link.
    bool FindLink(const CLinkVertexList& links, int vertex, CVQShape** partner) const override;
    CVQShape* FindMatchingEdge(const CEdge& edge, int& startIndex, int& endIndex) override;

    // Owned; index 0 is the head (front).
    std::vector<CVQShape*> m_members;
    // The cache of GetCommonFillModel.
    FillModel m_commonFill;
    PenModel m_commonPen;

private:
    // The common fill of the unlocked members into m_commonFill, with
    // their common fill opacity in its opacity (-1 when they differ, one
    // has none or none is unlocked) and whether they share one in
    // m_commonOpacityShared: one pass, each group below asked once.
    void RefreshCommonFill();
    // The group's pen from the unlocked members' pens.
    void RefreshCommonPen();
    bool m_commonOpacityShared = false;
    // The scope (CGroupQueryScope) whose answers the common fill and the
    // pen hold; 0 for none.
    unsigned m_fillScope = 0;
    unsigned m_penScope = 0;
    // MapRect from the extents onto the rectangle when they have both width
    // and height; a side without length is moved, not stretched.
    void MapFromExtents(const LongRect& from, const LongRect& onto);
};

// Whether the shape is a group.
bool IsGroupShape(const CVQShape& shape);

// How deeply groups nest in the shape: 0 for an object that is no group, 1
// for a group of such objects, one more than its deepest member for any
// group. Each group below is visited once, without recursion; the count
// stops once it passes limit.
int GroupNesting(const CVQShape& shape, int limit = kMaxGroupNesting);
// Throws CNestingException when the shape's groups nest deeper than the
// program holds (kMaxGroupNesting).
void CheckGroupNesting(const CVQShape& shape);

// For readers that put groups together from the group each object names:
// parent[i] is the position of object i's group (-1 for none). Where the
// groups named lead round in a circle, the link of the circle's last object
// is dropped, as taking the objects into their groups one by one in order,
// each only when that puts no group inside itself, would. Linear in the
// objects.
void BreakGroupCycles(std::vector<std::ptrdiff_t>& parent);

// The nesting of the groups a reader puts together, each once it holds its
// members, the innermost first: each member is looked at once.
class CGroupNestingCount {
public:
    // The group's nesting from the nesting counted for the groups among its
    // members (counted anew for a member group not given before). Throws
    // CNestingException when it is deeper than kMaxGroupNesting.
    int Add(const CVQGroupShape& group);

private:
    std::unordered_map<const CVQShape*, int> m_nesting;
};

// While one lives on a thread, nothing there changes the drawing, and each
// group answers its pen and fill queries from its first answer: a writer
// that asks every group at every depth spends each member once instead of
// once for every group above it. Scopes nest; the outermost counts.
class CGroupQueryScope {
public:
    CGroupQueryScope();
    ~CGroupQueryScope();
    CGroupQueryScope(const CGroupQueryScope&) = delete;
    CGroupQueryScope& operator=(const CGroupQueryScope&) = delete;

private:
    bool m_outermost;
};
