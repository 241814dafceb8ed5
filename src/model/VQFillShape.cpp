#include "model/VQFillShape.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CVQFillShape, CVQShape, 1)

void CVQFillShape::Serialize(CArchive& ar)
{
    CVQShape::Serialize(ar);
    if (ar.IsStoring())
        ar << m_fill;
    else
        ar >> m_fill;
}

bool CVQFillShape::IsFilled() const
{
    return m_fill.m_kind != kPaintNone;
}

const FillModel& CVQFillShape::GetFillModel() const
{
    return m_fill;
}

void CVQFillShape::SetFillModel(const FillModel& fill)
{
    m_fill = fill;
}

void CVQFillShape::SetFillOpacity(int opacity)
{
    m_fill.m_opacity = opacity;
}

bool CVQFillShape::GetFillOpacity(int& opacity) const
{
    opacity = m_fill.m_opacity;
    return true;
}

void CVQFillShape::DrawPathForFill(CDrawContext& dc) const
{
    DrawOutline(dc);
}

void CVQFillShape::ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns)
{
    CVQShape::ResolvePaletteColors(doc, convertPatterns);
    ResolvePaletteColor(doc, m_fill.m_kind, m_fill.m_value);
}
