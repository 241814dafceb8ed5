/*
 * Turns the finished rubber band into a text object and opens it for typing. Complete measures a
 * line of the current font, decides between click and drag, builds the box, and sets the text up
 * fully before it is added and edited. The view must have a document, since the defaults come from
 * it.
 */
#include "tools/TextSketcher.h"

#include "document/SolvaneDoc.h"
#include "model/VQText.h"
#include "platform/DC.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

#include <cstdlib>

namespace {

// The narrowest box a drag makes: 5 points.
constexpr Fixed kNarrowestBox = 0x50000;

} // namespace

bool CTextSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CRubberBandSketcher::Complete(dc, point);
    CSolvaneDoc* doc = m_pView->GetDocument();
    const TextParams& params = m_pView->GetCurrentTextParams();

    // One line of the current font, in pixels of the view.
    int lineHeight = 0;
    {
        CDC measuring;
        measuring.CreateCompatibleDC(nullptr);
        CDrawContext context(&measuring, &m_pView->GetMapper(), TablesOf(doc));
        context.SelectFont(params, 0, false);
        TEXTMETRIC tm{};
        context.GetTextMetrics(&tm);
        context.RestoreFont();
        lineHeight = tm.tmHeight;
    }
    // The 64-bit differences cannot overflow, and their absolute values let a drag go in any
    // direction.
    const std::int64_t dx = std::int64_t(m_current.x) - m_anchor.x;
    const std::int64_t dy = std::int64_t(m_current.y) - m_anchor.y;
    // Failing either limit makes the drag a click: a width of 4 points (0x40000) collapses the box
    // however tall it is.
    if (std::llabs(dx) < kNarrowestBox || std::llabs(dy) < std::int64_t(lineHeight) * 65536)
        m_current = m_anchor;
    LongRect box;
    box.SetFromPoints(m_anchor, m_current);
    box.Normalize();

    CVQText* text = nullptr;
    if (m_anchor == m_current) {
        // A click: the text's first line starts at the click.
        text = new CVQText(CVQText::kAutoResize);
        // With a margin of m, a click at (x, y) puts all four corners at (x - m, y - 2m).
        const LongPoint shift{-CVQText::kMargin, -2 * CVQText::kMargin};
        box = LongRect{box.left + shift.x, box.top + shift.y, box.right + shift.x, box.bottom + shift.y};
    } else {
        PushCreationUndo();
        text = new CVQText(CVQText::kFixedFrame);
    }
    for (int i = 0; i < 4; ++i)
        text->SetShapePoint(i, box.GetCorner(i));
    text->SetPenModel(doc->DefaultPen());
    text->SetFillModel(doc->DefaultFill());
    text->SetTextParams(params);
    AddCreatedShape(text, false);
    m_pView->BeginTextEdit(text);
    return true;
}
