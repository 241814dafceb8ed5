/*
 * Holds a measurement's texts and the box they stand in, and keeps, stores, mirrors and drags that
 * box. The four corners are kept as state: CornersFromAnchor derives them from anchor, size,
 * alignment and rotation, and UpdateCorners must run after one of these changes. Extents come from
 * the stored corners, so they are refreshed after the corners. A drag works on the tracking
 * record's corners and writes them back at the end without going through the anchor.
 */
#include "model/VQDimStr.h"

#include "model/DimStrTrackContext.h"
#include "platform/Archive.h"

#include <cstdint>

IMPLEMENT_SERIAL(CVQDimStr, CVQFillShape, 1)

CVQDimStr::CVQDimStr() : CVQDimStr(true, nullptr) {}

CVQDimStr::CVQDimStr(bool attached, CVQShape* owner) : m_attached(attached ? 1 : 0), m_pOwner(owner)
{
    // A negative height asks for the character height rather than the height of the whole cell.
    m_font.lfHeight = -16;
    m_font.lfWeight = FW_NORMAL;
    m_font.lfCharSet = SHIFTJIS_CHARSET;
    m_font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    m_font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    m_font.lfQuality = PROOF_QUALITY;
    m_font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    SetFaceName(m_font, "MS PGothic");
}

void CVQDimStr::Serialize(CArchive& ar)
{
    // Reading must follow the order of writing exactly, as no field is tagged. The corners are
    // stored and read as they are, not derived again from the anchor.
    CVQFillShape::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_value << m_tolerance1 << m_tolerance2;
        ar << m_anchor.x << m_anchor.y << m_size.x << m_size.y << m_alignment;
        for (const LongPoint& corner : m_corners)
            ar << corner.x << corner.y;
        // The font goes out as raw bytes, so the layout of the structure is part of the file
        // format.
        ar.Write(&m_font, sizeof m_font);
        ar << BYTE(m_attached ? 1 : 0);
        ar.WriteObject(m_pOwner);
        return;
    }
    ar >> m_value >> m_tolerance1 >> m_tolerance2;
    ar >> m_anchor.x >> m_anchor.y >> m_size.x >> m_size.y >> m_alignment;
    for (LongPoint& corner : m_corners)
        ar >> corner.x >> corner.y;
    ar.ReadExact(&m_font, sizeof m_font);
    BYTE attached = 0;
    ar >> attached;
    m_attached = attached == 1 ? 1 : 0;
    // The owner stands in a layer (or is the dimension); not ours.
    m_pOwner = ar.ReadReference<CVQShape>();
}

void CVQDimStr::GetTexts(CString& value, CString& tolerance1, CString& tolerance2) const
{
    value = m_value;
    tolerance1 = m_tolerance1;
    tolerance2 = m_tolerance2;
}

void CVQDimStr::UpdateCorners()
{
    m_corners = CornersFromAnchor();
}

std::array<LongPoint, 4> CVQDimStr::CornersFromAnchor() const
{
    // Sums wrap at 32 bits, as the model's coordinates do.
    const Fixed w = m_size.x;
    const Fixed h = m_size.y;
    // The centred box loses the last unit of an odd size: a width of 5 gives 2 on either side.
    const Fixed hw = w >> 1;
    const Fixed hh = h >> 1;
    const Fixed x = m_anchor.x;
    const Fixed y = m_anchor.y;
    LongRect box{WrapSub(x, hw), WrapSub(y, hh), WrapAdd(x, hw), WrapAdd(y, hh)};
    // Each case replaces the two edges of one axis and leaves the other centred. With the anchor
    // at (100, 50) and a size of 40 by 20, the centred box is 80 to 120 by 40 to 60; kAlignRight
    // makes it 100 to 140 by 40 to 60.
    switch (m_alignment) {
    case kAlignRight:
        box.left = x;
        box.right = WrapAdd(x, w);
        break;
    case kAlignLeft:
        box.left = WrapSub(x, w);
        box.right = x;
        break;
    case kAlignBelow:
        box.top = y;
        box.bottom = WrapAdd(y, h);
        break;
    case kAlignAbove:
        box.top = WrapSub(y, h);
        box.bottom = y;
        break;
    default:
        // Centred, and any alignment only a damaged file holds.
        break;
    }
    std::array<LongPoint, 4> corners;
    for (int i = 0; i < 4; ++i)
        corners[size_t(i)] = RotatePointAbout(box.GetCorner(i), m_rotation, m_anchor);
    return corners;
}

LongRect CVQDimStr::CalcExtents() const
{
    LongRect r = kEmptyStartLongRect;
    for (const LongPoint& corner : m_corners)
        r.UnionPoint(corner);
    return r;
}

bool CVQDimStr::HasTextParams(int mask) const
{
    return (mask & TextParams::kMaskFont) != 0;
}

const TextParams& CVQDimStr::GetTextParams() const
{
    static TextParams params;
    // The record is refilled on every call, so a reference kept from one label shows another's
    // font after the next call.
    params = FontParams();
    return params;
}

int CVQDimStr::GetNumShapePoints() const
{
    return 1;
}

LongPoint CVQDimStr::GetShapePoint(int) const
{
    return m_anchor;
}

void CVQDimStr::SetShapePoint(int, const LongPoint& point)
{
    m_anchor = point;
    // The corners follow at once; the extents are not refreshed here.
    UpdateCorners();
}

int CVQDimStr::GetNumHandles() const
{
    return 0;
}

void CVQDimStr::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    CVQFillShape::MirrorAboutLine(a, b);
    // An angle of 200 degrees becomes 20 and 270 becomes 90, while 90 itself stays, so vertical
    // text ends up reading one way.
    if (m_rotation > kAngle90 && m_rotation <= kAngle270)
        m_rotation = NormalizeFixedAngle(m_rotation - kAngle180);
    UpdateCorners();
    // The half turn moves the box about its anchor.
    UpdateExtents();
}

std::unique_ptr<CTrackContext> CVQDimStr::CreateTrackContext(int handle, const TrackRotation* transform,
                                                             const CMapper&)
{
    if (handle == CTrackContext::kRotatedShape)
        return nullptr;
    return std::make_unique<CDimStrTrackContext>(handle, transform, m_corners);
}

void CVQDimStr::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    if (track.m_handle != CTrackContext::kWholeShape)
        return;
    auto& label = static_cast<CDimStrTrackContext&>(track);
    // The offsets add up over the calls, so x and y are steps from the previous position, not from
    // the start of the drag.
    for (LongPoint& corner : label.m_corners)
        corner += LongPoint{x, y};
}

void CVQDimStr::TrackComplete(CTrackContext& track)
{
    m_corners = static_cast<CDimStrTrackContext&>(track).m_corners;
    UpdateExtents();
}

CVQShape* CVQDimStr::GetShownAreaLabel() const
{
    return m_attached ? m_pOwner : nullptr;
}

// Both lists stay as they are, in keeping with a handle count of 0.
void CVQDimStr::CollectHandleHit(std::vector<UINT>&, std::vector<CVQShape*>&, const POINT&, const CMapper&) {}
