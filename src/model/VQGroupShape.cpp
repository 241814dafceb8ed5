/*
 * Holds a list of member shapes, which it owns and frees, and passes most operations on to them
 * while keeping extents, a datum and a pen of its own. The list runs from front to back: searches
 * walk it forwards, drawing walks it backwards. Member groups are reached by recursion, so reading
 * and counting hold the nesting to kMaxGroupNesting. The common pen and fill are cached answers
 * gathered from the unlocked members, reused only within a CGroupQueryScope. Handle tracking
 * changes just a rectangle in the track context; TrackComplete then maps the members from the old
 * extents onto it.
 */
#include "model/VQGroupShape.h"

#include "model/ShapeKinds.h"
#include "model/VQDimStr.h"

#include "model/LinkVertexContext.h"
#include "model/LinkVertexList.h"
#include "model/PenChanges.h"
#include "model/ShapeReplacements.h"
#include "model/ShapeViewServices.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>

IMPLEMENT_SERIAL(CVQGroupShape, CVQShape, 1)

namespace {

// Size read-out labels.
constexpr int kLabelX = 1;
constexpr int kLabelY = 2;

// Halves the difference rather than the sum, so that two large coordinates do not overflow on the
// way. The shift rounds down whichever point comes first: 10 and 15 give 10 + 2 = 12, and 15 and
// 10 give 15 - 3 = 12.
LongPoint Midway(const LongPoint& a, const LongPoint& b)
{
    return {WrapAdd(a.x, WrapSub(b.x, a.x) >> 1), WrapAdd(a.y, WrapSub(b.y, a.y) >> 1)};
}

const CVQGroupShape* AsGroup(const CVQShape* shape)
{
    return shape && IsGroupShape(*shape) ? static_cast<const CVQGroupShape*>(shape) : nullptr;
}

CVQGroupShape* AsGroup(CVQShape* shape)
{
    return shape && IsGroupShape(*shape) ? static_cast<CVQGroupShape*>(shape) : nullptr;
}

// The groups whose members this thread is reading from an archive.
thread_local int t_groupsLoading = 0;

// The cast is unchecked, so the context must be one that a group's CreateTrackContext made.
CGroupTrackContext& GroupTrack(CTrackContext& track)
{
    return static_cast<CGroupTrackContext&>(track);
}

// The context's own mapper goes before the view's. With neither the result is null, and TrackDraw
// then draws no members, as it needs a mapper to make their contexts.
const CMapper* TrackMapper(const CGroupTrackContext& track)
{
    if (track.m_pMapper)
        return track.m_pMapper;
    return track.m_pView ? &track.m_pView->GetMapper() : nullptr;
}

// The rectangle spanned from a corner (0 left-top, 1 right-top, 2
// right-bottom, 3 left-bottom) away from it by the width and height.
LongRect RectFromCorner(int corner, const LongPoint& c, Fixed w, Fixed h)
{
    // For example corner 2 at (10, 20) with width 4 and height 5 gives left 6, top 15, right 10,
    // bottom 20: the given corner stays and the rectangle grows away from it.
    switch (corner) {
    case 0: return {c.x, c.y, WrapAdd(c.x, w), WrapAdd(c.y, h)};
    case 1: return {WrapSub(c.x, w), c.y, c.x, WrapAdd(c.y, h)};
    case 2: return {WrapSub(c.x, w), WrapSub(c.y, h), c.x, c.y};
    default: return {c.x, WrapSub(c.y, h), WrapAdd(c.x, w), c.y};
    }
}

} // namespace

bool IsGroupShape(const CVQShape& shape)
{
    return IsShapeKind<CVQGroupShape>(shape);
}

// Measures the depth with an explicit stack instead of recursion, so deep nesting cannot exhaust
// the call stack. A shape that is no group counts 0, a group without member groups 1. The walk
// ends as soon as the depth passes limit, so a larger answer means only "too deep" and not the
// full depth.
int GroupNesting(const CVQShape& shape, int limit)
{
    const CVQGroupShape* top = AsGroup(&shape);
    if (!top)
        return 0;
    // The groups on the way down, each with the next member to look at.
    std::vector<std::pair<const CVQGroupShape*, std::size_t>> path{{top, 0}};
    int deepest = 1;
    while (!path.empty()) {
        auto& [group, next] = path.back();
        if (next == group->m_members.size()) {
            path.pop_back();
            continue;
        }
        // next is advanced before the push, because emplace_back may move the stack's elements and
        // leave group and next dangling. Neither may be used after it in this pass.
        if (const CVQGroupShape* member = AsGroup(group->m_members[next++])) {
            path.emplace_back(member, 0);
            deepest = std::max(deepest, int(path.size()));
            if (deepest > limit)
                return deepest;
        }
    }
    return deepest;
}

// A nesting of exactly kMaxGroupNesting is still accepted.
void CheckGroupNesting(const CVQShape& shape)
{
    if (GroupNesting(shape) > kMaxGroupNesting)
        throw CNestingException();
}

// parent[i] is the index of the object that holds i; a value outside the list means none. Each
// circle is cut at its highest index. For {1, 2, 0, 0} the walk from 0 visits 0, 1, 2 and returns
// to 0, so parent[2] becomes -1; object 3 then runs into an object of an earlier walk and keeps
// its parent.
void BreakGroupCycles(std::vector<std::ptrdiff_t>& parent)
{
    // Each object has one parent at most, so the circles are apart from one
    // another and each is met by one walk up: the objects of a walk are
    // marked with its number, and a walk that meets its own mark has closed
    // a circle.
    const std::size_t n = parent.size();
    std::vector<std::size_t> walk(n, 0);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < n; ++start) {
        if (walk[start] != 0)
            continue;
        path.clear();
        std::ptrdiff_t at = std::ptrdiff_t(start);
        while (at >= 0 && std::size_t(at) < n && walk[std::size_t(at)] == 0) {
            // The mark is start + 1, because 0 means not yet visited.
            walk[std::size_t(at)] = start + 1;
            path.push_back(std::size_t(at));
            at = parent[std::size_t(at)];
        }
        // The walk ended at an object without a parent or at one an earlier walk had marked, so it
        // closed no circle of its own.
        if (at < 0 || std::size_t(at) >= n || walk[std::size_t(at)] != start + 1)
            continue;
        // The circle runs from at to the end of the path.
        const auto first = std::find(path.begin(), path.end(), std::size_t(at));
        // Objects before first only lead into the circle and keep their parents. Taking the
        // highest index makes the cut the same wherever the walk entered.
        parent[*std::max_element(first, path.end())] = -1;
    }
}

// Uses the nesting already noted for member groups and measures only those not yet added, so
// adding inner groups before outer ones saves walking them again. Members with nestings 2 and 1
// give the group 3. The number is kept under the group's address and does not follow later
// changes, so a group should have its members before it is added.
int CGroupNestingCount::Add(const CVQGroupShape& group)
{
    int below = 0;
    for (const CVQShape* member : group.m_members) {
        if (!IsGroupShape(*member))
            continue;
        const auto known = m_nesting.find(member);
        below = std::max(below, known != m_nesting.end() ? known->second : GroupNesting(*member));
    }
    const int nesting = below + 1;
    if (nesting > kMaxGroupNesting)
        throw CNestingException();
    m_nesting[&group] = nesting;
    return nesting;
}

CVQGroupShape::CVQGroupShape() = default;

// The group takes over the shapes and will delete them. The list is taken as it is, so it must
// hold no null, which the loops over the members would dereference.
CVQGroupShape::CVQGroupShape(const std::vector<CVQShape*>& members) : m_members(members) {}

CVQGroupShape::CVQGroupShape(CVQShape* member)
{
    if (member)
        m_members.push_back(member);
}

CVQGroupShape::~CVQGroupShape()
{
    // The groups below give up their members before they go, so that
    // however deep the groups nest, no destructor waits on another.
    std::vector<CVQShape*> doomed;
    doomed.swap(m_members);
    // Walked by index, since the insert may move the vector and adds entries that this same loop
    // must still reach. A group of A and a member group holding B is freed as A, the member group,
    // B.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        CVQShape* shape = doomed[i];
        if (CVQGroupShape* group = AsGroup(shape)) {
            doomed.insert(doomed.end(), group->m_members.begin(), group->m_members.end());
            // Emptied before the delete, or the member group's destructor would free the same
            // shapes a second time.
            group->m_members.clear();
        }
        delete shape;
    }
}

void CVQGroupShape::Serialize(CArchive& ar)
{
    CVQShape::Serialize(ar);
    if (ar.IsStoring()) {
        SerializeObjects(ar, m_members);
        return;
    }
    // Reading replaces whatever the group held, and the old members are owned here, so they are
    // freed first.
    for (CVQShape* member : m_members)
        delete member;
    m_members.clear();
    // No deeper than any reader takes groups: the groups being read on
    // this thread, this one among them.
    if (t_groupsLoading >= kMaxGroupNesting)
        throw CNestingException();
    // Counts this group for as long as its members are read, so that member groups see the raised
    // count. The destructor lowers it also when reading throws, or later reads on this thread
    // would start too deep.
    struct Loading {
        Loading() { ++t_groupsLoading; }
        ~Loading() { --t_groupsLoading; }
    } loading;
    // Every member read is owned here at once, so that a failure further on
    // frees what was read.
    SerializeObjects(ar, m_members);
    // An archive can hold a null object, but the loops over the members dereference each one
    // unchecked, so such a group is refused.
    if (std::find(m_members.begin(), m_members.end(), nullptr) != m_members.end())
        throw CArchiveException(CArchiveException::badClass, "empty place in a group");
}

// ---------------------------------------------------------------------------
// Members

void CVQGroupShape::AddMember(CVQShape* shape)
{
    // New members go to the front of the list, which is drawn last and hit first.
    if (shape)
        m_members.insert(m_members.begin(), shape);
}

void CVQGroupShape::AddMembers(const std::vector<CVQShape*>& shapes)
{
    // Gives the same order as AddMember called for each shape in turn, but moves the old members
    // once: adding {A, B} to {C} gives {B, A, C}. Nulls are left out.
    std::vector<CVQShape*> front;
    front.reserve(shapes.size() + m_members.size());
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
        if (*it)
            front.push_back(*it);
    front.insert(front.end(), m_members.begin(), m_members.end());
    m_members.swap(front);
}

// Hands ownership to the caller. The group is left empty, so deleting it afterwards frees none of
// these shapes.
void CVQGroupShape::ReleaseMembers(std::vector<CVQShape*>& out)
{
    out.insert(out.end(), m_members.begin(), m_members.end());
    m_members.clear();
}

// With deep set, a member group is searched but not itself compared, so only shapes that are not
// groups can be found. Without it only the direct members are compared, groups among them.
bool CVQGroupShape::Contains(const CVQShape* shape, bool deep) const
{
    for (const CVQShape* member : m_members) {
        if (const CVQGroupShape* group = deep ? AsGroup(member) : nullptr) {
            if (group->Contains(shape, true))
                return true;
        } else if (member == shape) {
            return true;
        }
    }
    return false;
}

// The first hit is the foremost one. With deep set the answer is the shape inside the nested
// groups; otherwise it is the direct member, which may be a group.
CVQShape* CVQGroupShape::FindMemberAt(const POINT& point, const CMapper& mapper, bool deep) const
{
    for (CVQShape* member : m_members) {
        if (const CVQGroupShape* group = deep ? AsGroup(member) : nullptr) {
            if (CVQShape* hit = group->FindMemberAt(point, mapper, true))
                return hit;
        } else if (member->HitTest(point, mapper)) {
            return member;
        }
    }
    return nullptr;
}

// The groups on the path to the shape are updated from the innermost outwards, because
// UpdateExtentsFromMembers takes a member group's stored extents and would otherwise work from old
// ones.
bool CVQGroupShape::UpdateExtentsIfContains(const CVQShape* shape)
{
    for (CVQShape* member : m_members) {
        CVQGroupShape* group = AsGroup(member);
        if (member == shape || (group && group->UpdateExtentsIfContains(shape))) {
            UpdateExtents();
            return true;
        }
    }
    return false;
}

// Measures without pen widths, unlike CalcExtents. Associative dimensions count only when the
// group has nothing else, so that they do not enlarge the size shown and edited by GetResizeInfo
// and ApplyResizeInfo.
LongRect CVQGroupShape::GetMembersExtents() const
{
    LongRect others = kEmptyStartLongRect;
    LongRect dimensions = kEmptyStartLongRect;
    bool anyOther = false;
    for (const CVQShape* member : m_members) {
        const CVQGroupShape* group = AsGroup(member);
        const LongRect r = group ? group->GetMembersExtents() : member->CalcExtents();
        if (member->IsAssociativeDimension()) {
            dimensions.UnionRect(r);
        } else {
            others.UnionRect(r);
            anyOther = true;
        }
    }
    return anyOther ? others : dimensions;
}

// ---------------------------------------------------------------------------
// Common pen and fill

namespace {

// The query scope of this thread (CGroupQueryScope); 0 outside one.
thread_local unsigned t_queryScope = 0;
// Shared by all threads and atomic, so that scopes open on different threads get different numbers
// and one cannot take the other's cached answer for its own.
std::atomic<unsigned> s_lastQueryScope{0};

} // namespace

// While a scope is open, each group works out its common pen and fill once and repeats the answer.
// Scopes inside another on the same thread share the outer one's number. A change to members made
// meanwhile does not show in answers already cached.
CGroupQueryScope::CGroupQueryScope() : m_outermost(t_queryScope == 0)
{
    if (m_outermost) {
        // Never 0, and never one a group may still hold from an earlier
        // scope (until the count wraps round).
        unsigned id = 0;
        while (id == 0)
            id = ++s_lastQueryScope;
        t_queryScope = id;
    }
}

CGroupQueryScope::~CGroupQueryScope()
{
    if (m_outermost)
        t_queryScope = 0;
}

// Compares the fills and the opacities of the unlocked members separately. Two members with the
// same kind and value but opacities 50 and 80 give that fill with opacity -1; two different fills
// that both have opacity 50 give a default fill with opacity 50. Without unlocked members the
// result is a default fill with opacity -1.
void CVQGroupShape::RefreshCommonFill()
{
    FillModel candidate;
    bool any = false;
    bool common = true;
    bool opacityShared = true;
    int shared = -1;
    for (CVQShape* member : m_members) {
        if (member->m_locked)
            continue;
        // A group below answers its fill and its opacity in one go.
        bool hasOpacity = false;
        int value = 0;
        const FillModel* fill = nullptr;
        if (CVQGroupShape* group = AsGroup(member)) {
            // Brings the member group's cache up to date before the lines below read it directly.
            group->GetCommonFillModel();
            fill = &group->m_commonFill;
            value = fill->m_opacity;
            hasOpacity = group->m_commonOpacityShared;
        } else {
            fill = &member->GetFillModel();
            hasOpacity = member->GetFillOpacity(value);
        }
        if (!any) {
            candidate = *fill;
        } else if (common && (fill->m_kind != candidate.m_kind || fill->m_value != candidate.m_value)) {
            common = false;
        }
        // The any test keeps the first member from being compared with the starting -1.
        if (opacityShared && (!hasOpacity || (any && value != shared)))
            opacityShared = false;
        shared = value;
        any = true;
    }
    m_commonOpacityShared = opacityShared && any;
    m_commonFill = any && common ? candidate : FillModel();
    // -1 tells callers that there is no shared opacity.
    m_commonFill.m_opacity = m_commonOpacityShared ? shared : -1;
}

// Outside a query scope every call gathers the fill again; inside one, only the first does.
// Returns the shared opacity or -1.
int CVQGroupShape::GetCommonFillModel()
{
    if (!t_queryScope || m_fillScope != t_queryScope) {
        RefreshCommonFill();
        m_fillScope = t_queryScope;
    }
    return m_commonFill.m_opacity;
}

// The pen counts as common only when paint and opacity both agree, as one differing member settles
// the matter and ends the loop. Locked members have no say.
void CVQGroupShape::RefreshCommonPen()
{
    std::int32_t value = 0;
    std::int32_t opacity = 0;
    bool any = false;
    bool common = true;
    for (const CVQShape* member : m_members) {
        if (member->m_locked)
            continue;
        const PenModel& pen = member->GetPenModel();
        if (!any) {
            value = pen.m_value;
            opacity = pen.m_opacity;
            any = true;
        } else if (pen.m_value != value || pen.m_opacity != opacity) {
            common = false;
            break;
        }
    }
    // Only the paint and opacity are shared; the rest is the default pen's.
    m_commonPen = PenModel();
    if (any && common) {
        m_commonPen.m_value = value;
        m_commonPen.m_opacity = opacity;
    }
}

// Always gathers the pen again, even in a scope that has it already, while the fill may come from
// the cache. The value returned is the fill's opacity, not the pen's.
int CVQGroupShape::GetCommonPenModel()
{
    RefreshCommonPen();
    m_penScope = t_queryScope;
    return GetCommonFillModel();
}

const PenModel& CVQGroupShape::GetPenModel() const
{
    // The pen is a cache that every query rewrites, except within a query
    // scope that asked already.
    auto* self = const_cast<CVQGroupShape*>(this);
    if (!t_queryScope || m_penScope != t_queryScope) {
        self->RefreshCommonPen();
        self->m_penScope = t_queryScope;
    }
    return m_commonPen;
}

bool CVQGroupShape::SetPenModelMasked(const PenModel& pen, int mask)
{
    // The group's own pen takes what its members take.
    m_pen.CopyMasked(pen, BYTE(mask));
    NotePenChange();
    for (CVQShape* member : m_members)
        if (!member->m_locked)
            member->SetPenModelMasked(pen, mask);
    // The extents include the members' pens, so a new pen can change them.
    UpdateExtents();
    return true;
}

// The reference is to the group's cache, which a later query may rewrite; copy the fill to keep
// it.
const FillModel& CVQGroupShape::GetFillModel() const
{
    const_cast<CVQGroupShape*>(this)->GetCommonFillModel();
    return m_commonFill;
}

// Locked members keep their fill. The cached common fill is not touched: outside a query scope the
// next query gathers it anew, inside one an earlier answer stands until the scope ends.
void CVQGroupShape::SetFillModel(const FillModel& fill)
{
    for (CVQShape* member : m_members)
        if (!member->m_locked)
            member->SetFillModel(fill);
}

void CVQGroupShape::SetFillModelMasked(const FillModel& fill, int mask)
{
    for (CVQShape* member : m_members)
        if (!member->m_locked)
            member->SetFillModelMasked(fill, mask);
}

void CVQGroupShape::SetFillOpacity(int opacity)
{
    for (CVQShape* member : m_members)
        if (!member->m_locked)
            member->SetFillOpacity(opacity);
}

// The result says whether the unlocked members share one opacity; when it is false, opacity is set
// to -1.
bool CVQGroupShape::GetFillOpacity(int& opacity) const
{
    const_cast<CVQGroupShape*>(this)->GetCommonFillModel();
    opacity = m_commonFill.m_opacity;
    return m_commonOpacityShared;
}

// ---------------------------------------------------------------------------
// Datum, extents and handles

int CVQGroupShape::GetDefaultDatumCode() const
{
    return kDatumCustom;
}

// Takes the datum of the rearmost member that is not a group. A group that is empty or holds only
// groups falls back to the left-top corner of its extents.
LongPoint CVQGroupShape::GetDefaultDatumPoint() const
{
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it)
        if (!IsGroupShape(**it))
            return (*it)->GetDatum();
    return m_extents.GetCorner(0);
}

LongPoint CVQGroupShape::GetCenterPoint() const
{
    return GetExtentsCenter();
}

// Works through nested groups down to their shapes and adds each shape's pen, without using any
// stored group extents.
LongRect CVQGroupShape::CalcExtents() const
{
    LongRect r = kEmptyStartLongRect;
    for (const CVQShape* member : m_members) {
        LongRect own = member->CalcExtents();
        member->InflateForPen(own);
        r.UnionRect(own);
    }
    return r;
}

// Reads the stored extents of member groups instead of walking them again, so those groups must be
// up to date before this one is.
void CVQGroupShape::UpdateExtentsFromMembers()
{
    LongRect r = kEmptyStartLongRect;
    for (const CVQShape* member : m_members) {
        // A group's extents are its CalcExtents, and it adds no pen.
        LongRect own = IsGroupShape(*member) ? member->GetExtents() : member->CalcExtents();
        member->InflateForPen(own);
        r.UnionRect(own);
    }
    SetExtents(r);
}

// The members' pens are already in the group's extents, and adding one here would count them
// twice.
void CVQGroupShape::InflateForPen(LongRect&) const {}

int CVQGroupShape::GetNumHandles() const
{
    return 8;
}

// Handles 0 to 3 are the corners; 4 to 7 are the middles of the top, right, bottom and left sides.
// Handle 7 lies between corners 3 and 0, which the & 3 wraps round to.
LongPoint CVQGroupShape::GetHandle(int index) const
{
    if (index >= 4 && index <= 7)
        return Midway(m_extents.GetCorner(index & 3), m_extents.GetCorner((index + 1) & 3));
    return m_extents.GetCorner(index);
}

// ---------------------------------------------------------------------------
// Drawing and hit tests

void CVQGroupShape::Draw(CDrawContext& dc) const
{
    // From back to front, so that the first member ends up on top, where FindMemberAt looks first.
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it) {
        // What cannot show costs nothing, as on a layer.
        LongRect painted = (*it)->GetExtents();
        (*it)->InflateForPen(painted);
        if (dc.IsRectVisible(painted))
            (*it)->Draw(dc);
    }
}

void CVQGroupShape::DrawOutline(CDrawContext& dc) const
{
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it)
        (*it)->DrawOutline(dc);
}

bool CVQGroupShape::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    return std::any_of(m_members.begin(), m_members.end(),
                       [&](const CVQShape* member) { return member->HitTestOutline(point, mapper); });
}

bool CVQGroupShape::HitTestFill(const POINT& point, const CMapper& mapper) const
{
    return std::any_of(m_members.begin(), m_members.end(),
                       [&](const CVQShape* member) { return member->HitTestFill(point, mapper); });
}

// ---------------------------------------------------------------------------
// Transforms

void CVQGroupShape::MoveBy(const LongPoint& offset)
{
    CVQShape::MoveBy(offset);
    for (CVQShape* member : m_members)
        member->MoveBy(offset);
}

void CVQGroupShape::Scale(const ScalePair& scale, double factor)
{
    for (CVQShape* member : m_members)
        member->Scale(scale, factor);
    CVQShape::Scale(scale, factor);
}

void CVQGroupShape::MapRect(const LongRect& source, const LongRect& destination, CVQShape*&)
{
    // A member that hands back a replacement leaves the list at once; the
    // replacement takes its place and the member waits to be freed.
    for (CVQShape*& member : m_members) {
        CVQShape* replacement = nullptr;
        member->MapRect(source, destination, replacement);
        if (replacement && replacement != member) {
            // TrackComplete later settles the recorded replacements through
            // CommitShapeReplacements, together with the active links, so the old member must not
            // be deleted here.
            RecordReplacedShape(member);
            member = replacement;
        }
    }
    CVQShape* none = nullptr;
    CVQShape::MapRect(source, destination, none);
}

void CVQGroupShape::Rotate(Fixed angle, std::int16_t pivotKind, const LongPoint& pivot)
{
    // The pivot is worked out once, before anything turns, and given to every member as a fixed
    // point. With the original pivot kind each member would turn about its own centre or datum and
    // the group would fall apart.
    LongPoint centre = pivot;
    if (pivotKind == kPivotCenter)
        centre = GetExtentsCenter();
    else if (pivotKind == kPivotDatum)
        centre = m_datum;
    for (CVQShape* member : m_members)
        member->Rotate(angle, kPivotPoint, centre);
    CVQShape::Rotate(angle, pivotKind, pivot);
    RefreshDatum();
}

void CVQGroupShape::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    for (CVQShape* member : m_members)
        member->MirrorAboutLine(a, b);
    CVQShape::MirrorAboutLine(a, b);
}

void CVQGroupShape::Flip(bool vertical, const LongPoint* doubledCentre)
{
    // Keeps the sum of opposite sides rather than their middle, which may lie off the grid: sides
    // 10 and 15 give 25, where halving would lose a half unit. Member groups get the same sum and
    // so do not flip about their own middle.
    const LongPoint sum = doubledCentre ? *doubledCentre
                                        : LongPoint{WrapAdd(m_extents.left, m_extents.right),
                                                    WrapAdd(m_extents.top, m_extents.bottom)};
    for (CVQShape* member : m_members) {
        member->Flip(vertical, &sum);
        member->UpdateExtents();
    }
    CVQShape::Flip(vertical, &sum);
}

void CVQGroupShape::UpdateMeasureText(IShapeViewServices& view)
{
    for (CVQShape* member : m_members)
        member->UpdateMeasureText(view);
}

void CVQGroupShape::ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns)
{
    for (CVQShape* member : m_members)
        member->ResolvePaletteColors(doc, convertPatterns);
}

void CVQGroupShape::ApplyDimFormat(const CMapper& mapper)
{
    for (CVQShape* member : m_members)
        member->ApplyDimFormat(mapper);
    // New dimension formats can change how much room the members take.
    UpdateExtents();
}

// Gives 0 for a find in any member and -1 for none; the member's own index is not passed on, only
// the point in out.
int CVQGroupShape::FindShapePointInRect(LongPoint& out, const LongRect& rect, std::int16_t searchComposites) const
{
    if (!searchComposites)
        return -1;
    for (const CVQShape* member : m_members)
        if (member->FindShapePointInRect(out, rect, searchComposites) >= 0)
            return 0;
    return -1;
}

void CVQGroupShape::MapFromExtents(const LongRect& from, const LongRect& onto)
{
    // A side without length can only move: it is mapped as a unit length
    // onto a unit length at the new place, which divides by nothing.
    LongRect source = from;
    LongRect destination = onto;
    // For example a group with left and right both 100, mapped onto left 130, uses 100 to 101 onto
    // 130 to 131: a shift by 30, whatever width was asked for. Each direction is treated on its
    // own.
    if (source.right == source.left) {
        source.right = WrapAdd(source.left, 1);
        destination.right = WrapAdd(destination.left, 1);
    }
    if (source.bottom == source.top) {
        source.bottom = WrapAdd(source.top, 1);
        destination.bottom = WrapAdd(destination.top, 1);
    }
    CVQShape* none = nullptr;
    MapRect(source, destination, none);
}

// ---------------------------------------------------------------------------
// Tracking

std::unique_ptr<CTrackContext> CVQGroupShape::CreateTrackContext(int handle, const TrackRotation* transform,
                                                                 const CMapper& mapper)
{
    if (handle < CTrackContext::kRotatedShape || handle > 7)
        return nullptr;
    return std::make_unique<CGroupTrackContext>(handle, transform, m_extents, &mapper);
}

// For the whole shape x and y are an offset; for a handle they are the position it is dragged to.
// Only the context changes here, not the members.
void CVQGroupShape::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    CGroupTrackContext& t = GroupTrack(track);
    const int h = track.m_handle;
    if (h == CTrackContext::kWholeShape) {
        t.m_offset = {x, y};
        t.m_rect.left = WrapAdd(t.m_rect.left, x);
        t.m_rect.top = WrapAdd(t.m_rect.top, y);
        t.m_rect.right = WrapAdd(t.m_rect.right, x);
        t.m_rect.bottom = WrapAdd(t.m_rect.bottom, y);
        return;
    }
    if (h < 0 || h > 7)
        return;
    const LongRect& R = m_extents;
    const double W = double(R.right) - R.left;
    const double H = double(R.bottom) - R.top;
    // The proportional way needs sides of positive length, since it divides by both. With m_alt
    // set, or with a flat group, a corner follows the pointer freely through the last switch.
    if (h <= 3 && !track.m_alt && W > 0 && H > 0) {
        // In proportion about the opposite corner: the larger relative change
        // wins.
        const LongPoint fixed = R.GetCorner(h ^ 2);
        // The fixed corner is the one diagonally opposite, as h ^ 2 pairs 0 with 2 and 1 with 3.
        const double dx = double(x) - fixed.x;
        const double dy = double(y) - fixed.y;
        double ax = std::fabs(dx);
        double ay = std::fabs(dy);
        // With W 200, H 100, ax 100 and ay 80 the relative changes are 0.5 and 0.8, so the height
        // wins and ax becomes 80 * 200 / 100 = 160.
        if (ax / W > ay / H)
            ay = RoundHalfAway(ax * H / W);
        else
            ax = RoundHalfAway(ay * W / H);
        // Along the handle's own diagonal the corner may pass the fixed one
        // (mirroring); otherwise it stays on its side.
        const bool sameSigns = (dx < 0) == (dy < 0);
        // Corners 0 and 2 lie on the diagonal where dx and dy have the same sign, corners 1 and 3
        // on the other. Dragging handle 2 to dx and dy both negative therefore mirrors the group,
        // while dx positive with dy negative keeps it right of and below the fixed corner.
        const bool alongDiagonal = (h == 0 || h == 2) ? sameSigns : !sameSigns;
        double sx, sy;
        if (alongDiagonal) {
            sx = dx < 0 ? -ax : ax;
            sy = dy < 0 ? -ay : ay;
        } else {
            sx = (h == 0 || h == 3) ? -ax : ax;
            sy = (h == 0 || h == 1) ? -ay : ay;
        }
        const Fixed mx = RoundHalfAway(sx);
        const Fixed my = RoundHalfAway(sy);
        // mx and my are measured from the fixed corner, so the moved sides are set from its
        // coordinates. After mirroring left may be greater than right, and the rectangle is kept
        // that way so that the mapping mirrors too.
        switch (h) {
        case 0: t.m_rect.left = WrapAdd(R.right, mx), t.m_rect.top = WrapAdd(R.bottom, my); break;
        case 1: t.m_rect.right = WrapAdd(R.left, mx), t.m_rect.top = WrapAdd(R.bottom, my); break;
        case 2: t.m_rect.right = WrapAdd(R.left, mx), t.m_rect.bottom = WrapAdd(R.top, my); break;
        default: t.m_rect.left = WrapAdd(R.right, mx), t.m_rect.bottom = WrapAdd(R.top, my); break;
        }
        return;
    }
    // Only the sides that meet at the handle move; a handle in the middle of a side ignores the
    // other coordinate.
    switch (h) {
    case 0: t.m_rect.left = x, t.m_rect.top = y; break;
    case 1: t.m_rect.right = x, t.m_rect.top = y; break;
    case 2: t.m_rect.right = x, t.m_rect.bottom = y; break;
    case 3: t.m_rect.left = x, t.m_rect.bottom = y; break;
    case 4: t.m_rect.top = y; break;
    case 5: t.m_rect.right = x; break;
    case 6: t.m_rect.bottom = y; break;
    default: t.m_rect.left = x; break;
    }
}

void CVQGroupShape::TrackShowSize(CTrackContext& track)
{
    if (!track.m_pView)
        return;
    const LongRect& r = GroupTrack(track).m_rect;
    // The sizes are signed, so a mirrored rectangle shows a negative width or height.
    track.m_pView->SetSizeField(0, kLabelX, WrapSub(r.right, r.left));
    track.m_pView->SetSizeField(1, kLabelY, WrapSub(r.bottom, r.top));
}

void CVQGroupShape::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    const auto& t = static_cast<const CGroupTrackContext&>(track);
    const CMapper* mapper = TrackMapper(t);
    if (track.m_handle == CTrackContext::kRotatedShape) {
        if (!mapper || !track.m_pTransform)
            return;
        // The members are given the group's pivot as a fixed point, for the same reason as in
        // Rotate.
        TrackRotation members{track.m_pTransform->angle, kPivotPoint, GetTrackRotationPivot(*track.m_pTransform)};
        for (auto it = m_members.rbegin(); it != m_members.rend(); ++it) {
            std::unique_ptr<CTrackContext> own = (*it)->CreateTrackContext(CTrackContext::kRotatedShape, &members, *mapper);
            if (!own)
                continue;
            own->m_pView = track.m_pView;
            (*it)->TrackDraw(dc, *own);
        }
        return;
    }
    if (track.m_handle == CTrackContext::kWholeShape) {
        if (!mapper)
            return;
        for (auto it = m_members.rbegin(); it != m_members.rend(); ++it) {
            // Each member is shown through a short-lived context of its own, moved by the group's
            // offset; a member that offers no context is left out of the preview.
            std::unique_ptr<CTrackContext> own = (*it)->CreateTrackContext(CTrackContext::kWholeShape, nullptr, *mapper);
            if (!own)
                continue;
            own->m_pView = track.m_pView;
            (*it)->TrackMove(t.m_offset.x, t.m_offset.y, *own);
            (*it)->TrackDraw(dc, *own);
        }
        return;
    }
    // Starting at corner 3 and drawing to 0, 1, 2 and 3 closes the rectangle with four lines.
    dc.MoveTo(t.m_rect.GetCorner(3));
    for (int i = 0; i < 4; ++i)
        dc.LineTo(t.m_rect.GetCorner(i));
}

// Commits only handle drags; the negative codes leave the members as they are. The order matters:
// mapping may replace members, the replacements are then settled, and only after that are the
// dimensions and measure texts renewed on the shapes that remain.
void CVQGroupShape::TrackComplete(CTrackContext& track)
{
    if (track.m_handle < 0)
        return;
    // Passing m_extents by reference is sound because MapFromExtents copies it before MapRect
    // changes anything.
    MapFromExtents(m_extents, GroupTrack(track).m_rect);
    IShapeViewServices* view = track.m_pView;
    CLinkVertexList none;
    CLinkVertexList* links = view ? view->GetActiveLinkList() : nullptr;
    // Runs without a view too, with an empty list, so that recorded replacements do not stay
    // pending.
    CommitShapeReplacements(links ? *links : none);
    if (view) {
        ApplyDimFormat(view->GetMapper());
        UpdateMeasureText(*view);
    }
}

// ---------------------------------------------------------------------------
// Measurements and the Resize palette

void CVQGroupShape::RemoveAreaLabel(IShapeViewServices& view)
{
    for (CVQShape* member : m_members) {
        // A label that goes with the group while its object stays outside
        // is let go by the object first, which must not point at it after.
        if (auto* label = ShapeAs<CVQDimStr>(member);
            label && label->m_pOwner && label->m_pOwner->GetAttachedLabel() == label)
            label->m_pOwner->DetachLabel();
        member->RemoveAreaLabel(view);
    }
}

long double CVQGroupShape::GetTotalArea(const ScalePair& scale) const
{
    // A plain sum: where members overlap, the shared area counts for each of them.
    long double total = 0;
    for (const CVQShape* member : m_members)
        total += member->GetTotalArea(scale);
    return total;
}

const SizeFieldsDescriptor* CVQGroupShape::GetSizeFieldsDescriptor() const
{
    return kGroupSizeFields;
}

void CVQGroupShape::GetResizeInfo(ResizeInfo& info, int& handle) const
{
    CVQShape::GetResizeInfo(info, handle);
    const LongRect e = GetMembersExtents();
    // 100 percent means no scaling and makes ApplyResizeInfo take the two lengths instead.
    info.m_slots[0].integer = 100;
    info.m_slots[1].length = WrapSub(e.right, e.left);
    info.m_slots[2].length = WrapSub(e.bottom, e.top);
}

// Resizes to the lengths in slots 1 and 2, unless the percentage in slot 0 is other than 100,
// which then overrides them: 50 turns a width of 300 into 150. A handle outside 0 to 7 is treated
// as 2, so the left-top corner stays in place.
void CVQGroupShape::ApplyResizeInfo(const ResizeInfo& info, int handle)
{
    CVQShape::ApplyResizeInfo(info, handle);
    const int code = handle >= 0 && handle <= 7 ? handle : 2;
    const LongRect e = GetMembersExtents();
    const Fixed W = WrapSub(e.right, e.left);
    const Fixed H = WrapSub(e.bottom, e.top);
    const std::int32_t percent = info.m_slots[0].integer;
    auto scaled = [percent](Fixed v) { return RoundHalfAway(double(v) * percent / 100.0); };
    const Fixed givenW = percent == 100 ? info.m_slots[1].length : scaled(W);
    const Fixed givenH = percent == 100 ? info.m_slots[2].length : scaled(H);
    Fixed w = W;
    Fixed h = H;
    int staying = 0;
    if (code <= 3) {
        w = givenW;
        h = givenH;
        // The opposite corner stays: handle 3 keeps corner (3 + 2) % 4 = 1.
        staying = (code + 2) % 4;
    } else if (code == 4 || code == 6) {
        // The top and bottom handles change the height alone. Dragging the bottom keeps corner 0
        // and dragging the top keeps corner 2, so the side across from the handle does not move.
        h = givenH;
        staying = code == 6 ? 0 : 2;
    } else {
        // Likewise for the width: the right handle keeps corner 0, the left one corner 2.
        w = givenW;
        staying = code == 5 ? 0 : 2;
    }
    MapFromExtents(e, RectFromCorner(staying, e.GetCorner(staying), w, h));
}

int CVQGroupShape::CountShapes() const
{
    // The group counts as a shape itself, so an empty group gives 1.
    int count = 1;
    for (const CVQShape* member : m_members)
        count += member->CountShapes();
    return count;
}

// ---------------------------------------------------------------------------
// Patterns and links

void CVQGroupShape::MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const
{
    for (const CVQShape* member : m_members)
        member->MarkUsedPatterns(doc, used);
}

void CVQGroupShape::RemapPatterns(DrawingTables& target, std::span<const int> map)
{
    for (CVQShape* member : m_members)
        member->RemapPatterns(target, map);
}

void CVQGroupShape::DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map)
{
    for (CVQShape* member : m_members)
        member->DetachPatterns(items, map);
}

void CVQGroupShape::AttachPatterns(std::vector<CPackedItem>& target, const DrawingTables& source, std::span<int> map)
{
    for (CVQShape* member : m_members)
        member->AttachPatterns(target, source, map);
}

void CVQGroupShape::CopyPatternsTo(DrawingTables& target, const DrawingTables& source)
{
    for (CVQShape* member : m_members)
        member->CopyPatternsTo(target, source);
}

void CVQGroupShape::CollectShapes(std::vector<CVQShape*>& shapes)
{
    // The group does not enter itself in the list, only what its members add.
    for (CVQShape* member : m_members)
        member->CollectShapes(shapes);
}

void CVQGroupShape::PropagateLinks(CLinkVertexContext& context)
{
    for (CVQShape* member : m_members) {
        // Each member gets a fresh copy, so that what one changes in the context reaches neither
        // the next member nor the caller.
        CLinkVertexContext copy = context;
        member->PropagateLinks(copy);
    }
}

void CVQGroupShape::CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes,
                                     const POINT& point, const CMapper& mapper)
{
    // There is no stop at the first hit, as several members can have a handle at the same point.
    for (CVQShape* member : m_members)
        member->CollectHandleHit(handles, shapes, point, mapper);
}

bool CVQGroupShape::RemoveLinks(CLinkVertexList& links)
{
    bool any = false;
    // The call comes before the "or", since the other way round the first success would skip the
    // remaining members and leave their links in the list.
    for (CVQShape* member : m_members)
        any = member->RemoveLinks(links) || any;
    return any;
}

void CVQGroupShape::ReplaceInLinks(CLinkVertexList& links, const CVQShape* old)
{
    const CVQGroupShape* other = AsGroup(old);
    if (!other) {
        CVQShape::ReplaceInLinks(links, old);
        return;
    }
    // Members are paired by their place in the two lists, so both groups must hold them in the
    // same order. Places that only one of the lists has are passed over.
    const size_t n = std::min(m_members.size(), other->m_members.size());
    for (size_t i = 0; i < n; ++i)
        m_members[i]->ReplaceInLinks(links, other->m_members[i]);
}

bool CVQGroupShape::FindLink(const CLinkVertexList& links, int vertex, CVQShape** partner) const
{
    // A group has no vertices of its own to link; only -1, the question about the whole shape, is
    // passed to the members, and the first that finds a link ends the search.
    if (vertex != -1)
        return false;
    return std::any_of(m_members.begin(), m_members.end(),
                       [&](const CVQShape* member) { return member->FindLink(links, -1, partner); });
}

// Returns the shape that a member reports as the edge's owner, not the group, so the two indices
// belong to that shape.
CVQShape* CVQGroupShape::FindMatchingEdge(const CEdge& edge, int& startIndex, int& endIndex)
{
    for (CVQShape* member : m_members)
        if (CVQShape* owner = member->FindMatchingEdge(edge, startIndex, endIndex))
            return owner;
    return nullptr;
}
