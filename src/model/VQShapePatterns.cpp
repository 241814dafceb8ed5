// The shape base: pattern references of the pen, for shapes that travel
// between documents and for stationery.

#include "model/VQShape.h"

#include "kernel/DrawingTables.h"
#include "model/PatternRefs.h"
#include "model/VQFillShape.h"

namespace {

// The factory patterns every document has: item positions up to this one
// mean the same pattern in any document and stay positions.
constexpr std::int32_t kLastFactoryPattern = 70;

PaintRef PenPaint(PenModel& pen)
{
    return {pen.m_kind, pen.m_value};
}

PaintRef FillPaint(FillModel& fill)
{
    return {fill.m_kind, fill.m_value};
}

} // namespace

void CVQShape::ConvertPenPattern(const DrawingTables& doc)
{
    // The position names an item of the list, whatever the tables' order: a
    // pattern item becomes the pen's own bitmap, a gradient stays a position.
    if (m_pen.m_kind != kPaintPattern || m_pen.m_value <= kLastFactoryPattern)
        return;
    if (size_t(m_pen.m_value) >= doc.m_packedItems.size())
        return;
    const CPackedItem& item = doc.m_packedItems[size_t(m_pen.m_value)];
    CPackedDIB* pattern = item.GetKind() == CPackedItem::kPattern ? item.GetPattern() : nullptr;
    if (!pattern)
        return;
    const DibHandle bitmap = pattern->CreateDIBSection();
    if (bitmap != kNoDib)
        m_pen.SetOwnBitmap(bitmap);
}

void CVQShape::MarkUsedPatterns(const DrawingTables&, std::span<int> used) const
{
    PenModel& pen = const_cast<PenModel&>(m_pen);   // only read
    MarkUsedPattern(PenPaint(pen), used);
}

void CVQShape::RemapPatterns(DrawingTables& target, std::span<const int> map)
{
    RemapPattern(PenPaint(m_pen), target, map);
}

void CVQShape::DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map)
{
    DetachPattern(PenPaint(m_pen), items, map);
}

void CVQShape::AttachPatterns(std::vector<CPackedItem>& target, const DrawingTables& source, std::span<int> map)
{
    AttachPattern(PenPaint(m_pen), target, source, map);
}

void CVQShape::CopyPatternsTo(DrawingTables& target, const DrawingTables& source)
{
    CopyPatternTo(PenPaint(m_pen), target, source);
}

// ---- the fill shape's fill

void CVQFillShape::MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const
{
    CVQShape::MarkUsedPatterns(doc, used);
    FillModel& fill = const_cast<FillModel&>(m_fill);   // only read
    MarkUsedPattern(FillPaint(fill), used);
}

void CVQFillShape::RemapPatterns(DrawingTables& target, std::span<const int> map)
{
    CVQShape::RemapPatterns(target, map);
    RemapPattern(FillPaint(m_fill), target, map);
}

void CVQFillShape::DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map)
{
    CVQShape::DetachPatterns(items, map);
    DetachPattern(FillPaint(m_fill), items, map);
}

void CVQFillShape::AttachPatterns(std::vector<CPackedItem>& target, const DrawingTables& source,
                                  std::span<int> map)
{
    CVQShape::AttachPatterns(target, source, map);
    AttachPattern(FillPaint(m_fill), target, source, map);
}

void CVQFillShape::CopyPatternsTo(DrawingTables& target, const DrawingTables& source)
{
    CVQShape::CopyPatternsTo(target, source);
    CopyPatternTo(FillPaint(m_fill), target, source);
}
