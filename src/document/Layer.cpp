#include "document/Layer.h"

#include "dims/VQAssocDim.h"
#include "document/DocumentPrompts.h"
#include "document/LayerDrawOptions.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "model/LinkVertex.h"
#include "model/PenChanges.h"
#include "model/ShapeKinds.h"
#include "model/VQDimStr.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/Exceptions.h"
#include "platform/KeyState.h"
#include "platform/Resources.h"
#include "render/DrawContext.h"
#include "render/EndMarks.h"
#include "render/Mapper.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

IMPLEMENT_SERIAL(CLayer, CObject, VERSIONABLE_SCHEMA | 2)

thread_local bool CLayer::s_headerOnly = false;

namespace {


bool isText(const CVQShape& shape)
{
    return IsShapeKind<CVQText>(shape);
}

// The painted area of an object: its extents grown by its pen.
LongRect paintedExtents(const CVQShape& shape, bool geometryOnly)
{
    LongRect r = shape.GetExtents();
    if (!geometryOnly)
        shape.InflateForPen(r);
    return r;
}

// Ctrl+Break (Ctrl+Pause here) stops a long paint; asked every so many
// objects, as the key state is not free.
constexpr int kBreakCheckEvery = 64;

bool breakRequested()
{
    return GetAsyncKeyState(VK_CONTROL) < 0 && GetAsyncKeyState(VK_PAUSE) < 0;
}

Fixed clampFixed(std::int64_t v)
{
    return Fixed(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A rectangle in drawing units whose every point's pixel lies in the clip
// of the device context, when the clip is one rectangle (a paint of the
// whole view, or of one part of it): an object's painted extents inside it
// pass IsRectVisible without its mapping and region test, as every object
// of a paint at the zoom that fits the drawing does. Four pixels inside
// the clip's edges, against the mapping's rounding both ways.
bool surelyVisibleRect(const CDrawContext& dc, LongRect& out)
{
    constexpr int kInset = 4;
    RECT box;
    if (dc.GetDC()->GetClipBox(&box) != SIMPLEREGION)
        return false;
    if (std::int64_t(box.right) - box.left <= 2 * kInset || std::int64_t(box.bottom) - box.top <= 2 * kInset)
        return false;
    const RECT inner{box.left + kInset, box.top + kInset, box.right - kInset, box.bottom - kInset};
    dc.GetMapper()->DPtoLPRect(out, inner);
    return out.left <= out.right && out.top <= out.bottom;
}

bool within(const LongRect& r, const LongRect& outer)
{
    return r.left <= r.right && r.top <= r.bottom && r.left >= outer.left && r.right <= outer.right &&
           r.top >= outer.top && r.bottom <= outer.bottom;
}

// What an object's pen adds to its points and extents: MaxPenReach's bound
// for its own width and marks (a group's the most of its own and its
// members'). Dimensions keep their marks apart from the pen: the widest.
std::int64_t penReachOf(const CVQShape& shape, std::int64_t longestMark, int depth)
{
    constexpr int kMostDepth = 64;
    if (depth > kMostDepth || dynamic_cast<const CVQAssocDim*>(&shape))
        return MaxPenReach();
    const BYTE code = shape.m_pen.m_widthCode;
    // Whole points in the low bits; the fractional codes under a point.
    const int points = int(code & 0x1F) + ((code & 0x80) ? 1 : 0);
    std::int64_t reach = std::int64_t(IntToFixed(points + 2)) + (shape.m_pen.m_endMarks != 0 ? longestMark : 0);
    if (IsGroupShape(shape))
        for (const CVQShape* member : static_cast<const CVQGroupShape&>(shape).GetMembers())
            if (member)
                reach = std::max(reach, penReachOf(*member, longestMark, depth + 1));
    return std::min<std::int64_t>(reach, MaxPenReach());
}

LongRect grown(const LongRect& r, Fixed by)
{
    return {clampFixed(std::int64_t(r.left) - by), clampFixed(std::int64_t(r.top) - by),
            clampFixed(std::int64_t(r.right) + by), clampFixed(std::int64_t(r.bottom) + by)};
}

} // namespace

bool LayerDrawOptions::skipVisibilityInsideClip = true;

CLayer::CLayer() = default;

CLayer::CLayer(const CLayer& other)
    : CObject(other), m_gridIndex(other.m_gridIndex), m_scaleIndex(other.m_scaleIndex), m_hidden(other.m_hidden),
      m_grayed(other.m_grayed), m_name(other.m_name), m_lastLinkKey(other.m_lastLinkKey)
{
}

CLayer::~CLayer()
{
    DeleteAllShapes();
}

void CLayer::DeleteAllShapes()
{
    m_links.DeleteAll();
    // Taken out all at once, then deleted, front first: the array no longer
    // holds any of them when they go.
    m_shapes.RemoveAll([](CVQShape* shape) { delete shape; });
}

// ---- archive form -------------------------------------------------------------

void CLayer::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << BYTE(m_grayed ? 1 : 0) << BYTE(m_hidden ? 1 : 0) << m_name << std::int32_t(m_scaleIndex)
           << std::int32_t(m_gridIndex);
        if (!s_headerOnly) {
            m_shapes.Serialize(ar);
            m_links.Serialize(ar);
            ar << m_lastLinkKey;
        }
        return;
    }
    // Asked before any object of the layer is read.
    const UINT schema = ar.GetObjectSchema();
    BYTE grayed = 0;
    BYTE hidden = 0;
    ar >> grayed >> hidden >> m_name >> m_scaleIndex >> m_gridIndex;
    m_grayed = grayed == 1;
    m_hidden = hidden == 1;
    if (s_headerOnly)
        return;
    m_shapes.Serialize(ar);
    if (schema > 1) {
        m_links.Serialize(ar);
        ar >> m_lastLinkKey;
    }
    CheckReferences();
}

void CLayer::CheckReferences() const
{
    // Most layers hold no group, label, attached label or link, and then
    // nothing below can fail: one pass tells, asking each run of objects of
    // one class for its kind once, so that a large layer is walked once
    // instead of twice.
    if (m_links.IsEmpty()) {
        const CRuntimeClass* groupClass = CVQGroupShape::GetThisClass();
        const CRuntimeClass* labelClass = CVQDimStr::GetThisClass();
        const CRuntimeClass* lastClass = nullptr;
        bool lastPlain = false;
        const bool plain = std::all_of(m_shapes.begin(), m_shapes.end(), [&](const CVQShape* shape) {
            if (!shape || shape->GetAttachedLabel())
                return false;
            const CRuntimeClass* cls = shape->GetRuntimeClass();
            if (cls != lastClass) {
                lastClass = cls;
                lastPlain = !cls->IsDerivedFrom(groupClass) && !cls->IsDerivedFrom(labelClass);
            }
            return lastPlain;
        });
        if (plain)
            return;
    }
    // Every object of the layer: those of its array and the members of its
    // groups at any depth. Gathered and sorted for lookups only once a label
    // or a link needs one, as most layers have neither.
    const bool anyGroup = std::any_of(m_shapes.begin(), m_shapes.end(), [](const CVQShape* shape) {
        return shape && IsGroupShape(*shape);
    });
    std::vector<const CVQShape*> all;
    if (anyGroup) {
        std::vector<const CVQShape*> pending(m_shapes.begin(), m_shapes.end());
        while (!pending.empty()) {
            const CVQShape* shape = pending.back();
            pending.pop_back();
            all.push_back(shape);
            if (shape && IsGroupShape(*shape)) {
                const auto& members = static_cast<const CVQGroupShape*>(shape)->GetMembers();
                pending.insert(pending.end(), members.begin(), members.end());
            }
        }
    } else {
        all.assign(m_shapes.begin(), m_shapes.end());
    }
    std::vector<const CVQShape*> held;
    const auto onLayer = [&all, &held](const CVQShape* shape) {
        if (held.empty()) {
            held = all;
            std::sort(held.begin(), held.end());
        }
        return shape && std::binary_search(held.begin(), held.end(), shape);
    };
    // A label belongs to exactly one object, and the two agree: the object
    // names the label and the label names the object. Anything else would
    // leave a pointer to a freed object once one of them goes.
    for (const CVQShape* shape : all) {
        if (!shape)
            throw CArchiveException(CArchiveException::badClass, "empty place on a layer");
        if (const CVQDimStr* label = shape->GetAttachedLabel()) {
            if (!onLayer(label))
                throw CArchiveException(CArchiveException::badIndex, "label off the layer");
            if (label->m_pOwner != shape) {
                const bool shared = label->m_pOwner && label->m_pOwner->GetAttachedLabel() == label;
                throw CArchiveException(CArchiveException::badIndex,
                                        shared ? "label named by two objects" : "label and its object disagree");
            }
        }
        if (const CVQDimStr* label = ShapeAs<CVQDimStr>(shape)) {
            if (label->m_pOwner && !onLayer(label->m_pOwner))
                throw CArchiveException(CArchiveException::badIndex, "label owner off the layer");
            if (label->m_pOwner && label->m_pOwner->GetAttachedLabel() != label)
                throw CArchiveException(CArchiveException::badIndex, "label and its object disagree");
        }
    }
    for (const CLinkVertex* link : m_links) {
        if (!link || !onLayer(link->Shape()))
            throw CArchiveException(CArchiveException::badIndex, "link off the layer");
    }
}

// ---- drawing, extents and hit tests -----------------------------------------------

bool CLayer::Draw(CDrawContext* dc, bool active, bool skipText, const CVQShape* skip) const
{
    if (m_hidden)
        return false;
    dc->m_bGreyed = m_grayed && !active;
    std::vector<CVQShape*> buffer;
    LongRect visible;
    const std::vector<CVQShape*>* shapes = nullptr;
    if (dc->GetVisibleDrawingRect(visible))
        shapes = ShapesNear(visible, buffer);
    if (!shapes)
        shapes = &m_shapes.Objects();
    LongRect inside;
    const bool hasInside = LayerDrawOptions::skipVisibilityInsideClip && surelyVisibleRect(*dc, inside);
    int sinceCheck = 0;
    const CDrawContext::KeptPenSelection keptPen(*dc);
    for (auto it = shapes->rbegin(); it != shapes->rend(); ++it) {
        const CVQShape* shape = *it;
        if (sinceCheck-- == 0) {
            if (breakRequested())
                return true;
            sinceCheck = kBreakCheckEvery - 1;
        }
        if (shape == skip || (skipText && isText(*shape)))
            continue;
        const LongRect painted = paintedExtents(*shape, false);
        if ((hasInside && within(painted, inside)) || dc->IsRectVisible(painted))
            shape->Draw(*dc);
    }
    return false;
}

void CLayer::GetExtents(LongRect& out, bool geometryOnly) const
{
    out = LongRect{0, 0, Fixed(0xFFFF0000), Fixed(0xFFFF0000)};
    for (const CVQShape* shape : m_shapes) {
        if (out.right < out.left && out.bottom < out.top) {
            out = shape->CalcExtents();
            if (!geometryOnly)
                shape->InflateForPen(out);
        } else {
            out.UnionRect(paintedExtents(*shape, geometryOnly));
        }
    }
}

int CLayer::CountShapes(bool deep) const
{
    if (!deep)
        return m_shapes.GetSize();
    int count = 0;
    for (const CVQShape* shape : m_shapes)
        count += shape->CountShapes();
    return count;
}

bool CLayer::ContainsShape(const CVQShape* shape) const
{
    if (m_shapes.Find(shape) >= 0)
        return true;
    for (CVQShape* object : m_shapes)
        if (IsGroupShape(*object) && static_cast<CVQGroupShape*>(object)->UpdateExtentsIfContains(shape))
            return true;
    return false;
}

const std::vector<CVQShape*>* CLayer::ShapesNear(const LongRect& rect, std::vector<CVQShape*>& buffer) const
{
    buffer.clear();
    return m_shapes.QueryRect(grown(rect, GetPenReach()), buffer) ? &buffer : nullptr;
}

Fixed CLayer::GetPenReach() const
{
    // An empty layer (all deleted, say) reaches nowhere, and leaves what is
    // known of the objects it held: an undo that brings them back finds it.
    if (m_shapes.IsEmpty())
        return 0;
    const CVQShapeArray::ContentsMark contents = m_shapes.GetContentsMark();
    const std::uint64_t changes = PenChangeCount();
    if (m_penReachKnown && m_penReachContents == contents && m_penReachChanges == changes)
        return m_penReach;
    const std::int64_t longestMark = std::int64_t(MaxPenReach()) - std::int64_t(IntToFixed(0x1F + 2));
    std::int64_t reach = 0;
    for (const CVQShape* shape : m_shapes) {
        if (shape)
            reach = std::max(reach, penReachOf(*shape, longestMark, 0));
        if (reach >= MaxPenReach())
            break;
    }
    m_penReach = Fixed(reach);
    m_penReachContents = contents;
    m_penReachChanges = changes;
    m_penReachKnown = true;
    return m_penReach;
}

bool CLayer::HitSearchRect(const POINT& point, const CMapper& mapper, int margin, LongRect& out)
{
    const auto add = [](LONG v, int d) { return LONG(std::clamp<std::int64_t>(std::int64_t(v) + d, INT32_MIN, INT32_MAX)); };
    // The tolerances of the hit tests are pixels beyond the pen's own width.
    const RECT box{add(point.x, -margin), add(point.y, -margin), add(point.x, margin), add(point.y, margin)};
    mapper.DPtoLPRect(out, box);
    return out.left <= out.right && out.top <= out.bottom;
}

CVQShape* CLayer::FindShapeAt(const POINT& point, const CMapper& mapper, bool skipText, bool intoGroups,
                              const CVQShape* after) const
{
    // What the walk does with each object: the object (or member) found, or null.
    const auto test = [&](CVQShape* shape) -> CVQShape* {
        if (intoGroups && IsGroupShape(*shape)) {
            CVQShape* member = static_cast<const CVQGroupShape*>(shape)->FindMemberAt(point, mapper, true);
            return member && !(skipText && isText(*member)) ? member : nullptr;
        }
        if (skipText && isText(*shape))
            return nullptr;
        return shape->HitTest(point, mapper) ? shape : nullptr;
    };
    const int count = m_shapes.GetSize();
    std::vector<CVQShape*> buffer;
    LongRect rect;
    const std::vector<CVQShape*>* near = nullptr;
    if (count > 1 && HitSearchRect(point, mapper, kHitSearchPixels, rect))
        near = ShapesNear(rect, buffer);
    if (near) {
        // From the object behind the after object, round to the front and
        // up to it: the same order as the walk below.
        std::size_t start = 0;
        if (after) {
            std::int64_t afterKey = 0;
            if (!m_shapes.GetOrderKey(after, afterKey))
                return nullptr;
            while (start < near->size()) {
                std::int64_t key = 0;
                m_shapes.GetOrderKey((*near)[start], key);
                if (key > afterKey)
                    break;
                ++start;
            }
        }
        const std::size_t n = near->size();
        for (std::size_t i = 0; i < n; ++i) {
            CVQShape* shape = (*near)[(start + i) % n];
            if (shape == after)
                continue;
            if (CVQShape* found = test(shape))
                return found;
        }
        return nullptr;
    }
    int start = 0;
    if (after && count > 1) {
        const int at = m_shapes.Find(after);
        if (at < 0)
            return nullptr;
        start = at + 1;
    }
    // With an after object the walk covers every other object once.
    const int steps = after && count > 1 ? count - 1 : count;
    for (int i = 0; i < steps; ++i) {
        if (CVQShape* found = test(m_shapes[(start + i) % count]))
            return found;
    }
    return nullptr;
}

CVQShape* CLayer::FindEdgeOwner(const CEdge& edge, int& startIndex, int& endIndex) const
{
    for (CVQShape* shape : m_shapes) {
        if (CVQShape* owner = shape->FindMatchingEdge(edge, startIndex, endIndex))
            return owner;
    }
    return nullptr;
}

void CLayer::SortByStackingOrder(std::vector<CVQShape*>& shapes, bool skipLocked) const
{
    std::unordered_multiset<CVQShape*> wanted(shapes.begin(), shapes.end());
    shapes.clear();
    for (CVQShape* shape : m_shapes) {
        const auto it = wanted.find(shape);
        if (it == wanted.end())
            continue;
        wanted.erase(it);
        if (!(skipLocked && shape->m_locked))
            shapes.push_back(shape);
    }
}

int CLayer::FindFirstInList(const std::vector<CVQShape*>& shapes) const
{
    // One table of the list's places, so that the walk of the layer costs a
    // lookup per object rather than a search of the whole list (Add over a
    // large selection whose first member lies deep in the layer).
    if (shapes.empty())
        return -1;
    std::unordered_map<const CVQShape*, int> placeOf;
    placeOf.reserve(shapes.size());
    for (int i = int(shapes.size()) - 1; i >= 0; --i)
        placeOf[shapes[size_t(i)]] = i;  // a repeated entry answers with its first place
    for (const CVQShape* shape : m_shapes) {
        const auto it = placeOf.find(shape);
        if (it != placeOf.end())
            return it->second;
    }
    return -1;
}

void CLayer::UpdateMeasureTexts(IShapeViewServices& view)
{
    for (CVQShape* shape : m_shapes)
        shape->UpdateMeasureText(view);
}

void CLayer::ResolvePaletteColors(const CSolvaneDoc& doc)
{
    for (CVQShape* shape : m_shapes) {
        if (!IsShapeKind<CVQDimStr>(*shape))
            shape->ResolvePaletteColors(doc.Tables(), true);
    }
}

// ---- replacing ----------------------------------------------------------------

void CLayer::TakeLinksFrom(CLayer& other)
{
    m_links.TakeRenumbered(other.m_links, m_lastLinkKey);
}

bool CLayer::ReplaceShape(CVQShape* old, CVQShape* replacement)
{
    const int at = m_shapes.Find(old);
    if (at < 0)
        return false;
    m_shapes.InsertAt(at + 1, replacement);
    old->RemoveLinks(m_links);
    m_shapes.RemoveAt(at);
    delete old;
    return true;
}

bool CLayer::ReplaceShapeByList(CVQShape* old, const std::vector<CVQShape*>& shapes)
{
    const int at = m_shapes.Find(old);
    if (at < 0)
        return false;
    for (CVQShape* shape : shapes)
        m_shapes.InsertAt(at + 1, shape);
    // Links naming the old object would outlive it.
    old->RemoveLinks(m_links);
    m_shapes.RemoveAt(at);
    delete old;
    return true;
}

// ---- scale --------------------------------------------------------------------

bool CLayer::RescaleShapes(int newIndex, CSolvaneDoc& doc, const ScalePair& from, const ScalePair& to,
                           double resolutionFactor)
{
    // The objects grow by p / q; wide, then reduced.
    std::int64_t p = std::int64_t(from.denominator) * to.numerator;
    std::int64_t q = std::int64_t(to.denominator) * from.numerator;
    const std::int64_t divisor = std::gcd(p, q);
    if (divisor > 1) {
        p /= divisor;
        q /= divisor;
    }
    // Ratios that scale by nothing, flip or do not fit (damaged files) are refused.
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (p <= 0 || q <= 0 || p > kMax || q > kMax)
        return false;
    const ScalePair ratio{std::int32_t(p), std::int32_t(q)};

    if (q < p) {
        LongRect extents;
        GetExtents(extents, true);
        const LongPoint size{MulDiv(extents.right, ratio.numerator, ratio.denominator),
                             MulDiv(extents.bottom, ratio.numerator, ratio.denominator)};
        if (size.x == -1 || size.y == -1 || !doc.FitsDrawingArea(size))
            return false;
    }

    const bool identity = p == 1 && q == 1 && (resolutionFactor == 0.0 || resolutionFactor == 1.0);
    bool asked = false;
    bool scaleText = false;
    for (CVQShape* shape : m_shapes) {
        if (!identity && isText(*shape)) {
            if (!asked) {
                scaleText = DocumentPrompts::Current().AskYesNo(LoadString(kMsgScaleTextQuestion));
                asked = true;
            }
            if (!scaleText)
                continue;
        }
        shape->Scale(ratio, resolutionFactor);
    }
    if (resolutionFactor != 0.0 && m_gridIndex != 0)
        m_gridIndex = kDefaultGridIndex;
    m_scaleIndex = newIndex;
    return true;
}

bool CLayer::ChangeScale(int newIndex, CSolvaneDoc& doc)
{
    ScalePair from;
    ScalePair to;
    doc.GetScaleRatio(m_scaleIndex, from);
    doc.GetScaleRatio(newIndex, to);
    return RescaleShapes(newIndex, doc, from, to, 0.0);
}
