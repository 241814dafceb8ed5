// The opacity slider of a drawing view: the percentage it starts from (the
// selection's or the drawing's) and the slider shown beside the cursor.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/AttributeCommands.h"

#include "document/SolvaneDoc.h"
#include "document/VersionDoc.h"
#include "ids/CommandIds.h"
#include "kernel/FillModel.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "model/VQShape.h"
#include "platform/Bitmap.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/Gdi.h"
#include "platform/KeyState.h"
#include "render/GDIBitmapDC.h"
#include "view/SelectionOperations.h"
#include "view/TransparencyBar.h"
#include "widgets/AttribSettingsWnd.h"
#include "widgets/AttributeStrips.h"
#include "widgets/BitmapMenu.h"
#include "widgets/ColorMenu.h"
#include "widgets/ColorPatternGradientMenu.h"
#include "widgets/EndmarksWnd.h"
#include "widgets/LineStyleMenu.h"
#include "widgets/LineWidthWnd.h"
#include "widgets/PatternMenu.h"

#include <QCursor>

#include <cmath>

// Turns a stored opacity into the position of a slider that opens at the cursor. The target picks
// which paint is read: pen, parallel fill or, for any other value, ordinary fill. GetShownOpacity
// answers in units of 0 to 255, or -1 when there is no single value to show, and ShowOpacityBar
// converts that to a percentage. Both go through the view's one bar pointer, which stays null
// until ShowOpacityBar first runs, so GetOpacityBar can return null.
CTransparencyBar* CSolvaneView::CAttributeOperations::GetOpacityBar() const
{
    return m_view.m_pOpacityBar;
}

int CSolvaneView::CAttributeOperations::GetShownOpacity(int target) const
{
    // Holds the paint kind first and its opacity second, so both branches end in the same
    // kPaintNone test.
    std::pair<int, int> paint;
    if (m_view.m_selection.Empty()) {
        if (target == CTransparencyBar::kPenOpacity)
            paint = {m_view.m_pDocument->DefaultPen().m_kind, m_view.m_pDocument->DefaultPen().m_opacity};
        else if (target == CTransparencyBar::kParallelFillOpacity)
            paint = {m_view.m_pDocument->DefaultParallel().m_fill.m_kind, m_view.m_pDocument->DefaultParallel().m_fill.m_opacity};
        else
            paint = {m_view.m_pDocument->DefaultFill().m_kind, m_view.m_pDocument->DefaultFill().m_opacity};
    } else {
        using Shared = CSelectionOperations::Shared;
        const Shared what = target == CTransparencyBar::kPenOpacity            ? Shared::kPenOpacity
                            : target == CTransparencyBar::kParallelFillOpacity ? Shared::kBandOpacity
                                                                               : Shared::kFillOpacity;
        std::int64_t opacity = 0;
        // Differing opacities end here with -1, before any single object is consulted.
        if (!m_view.Selecting().SelectionShares(what, opacity))
            return -1;
        // Back() relies on the selection being non-empty, which this branch guarantees. The kind
        // comes from this object alone, while the opacity is the shared one.
        const CVQShape& last = *m_view.m_selection.Back();
        const int kind = target == CTransparencyBar::kPenOpacity            ? last.GetPenModel().m_kind
                         : target == CTransparencyBar::kParallelFillOpacity ? last.GetParallelAttr().m_fill.m_kind
                                                                            : last.GetFillModel().m_kind;
        paint = {kind, int(opacity)};
    }
    return paint.first == kPaintNone ? -1 : paint.second;
}

void CSolvaneView::Impl::ShowOpacityBar(int target)
{
    if (!m_view.m_pOpacityBar)
        m_view.m_pOpacityBar = new CTransparencyBar(&m_view);
    // The bar is reused between calls, so its target is set again each time.
    m_view.m_pOpacityBar->SetTarget(target);
    // The slider starts where the percentage stands; a mixed or empty
    // percentage reads as 0.
    const int opacity = m_view.Attributes().GetShownOpacity(target);
    // Adding 0.5 before floor rounds to the nearest percent: 128 gives 50.2, hence 50, and 255
    // gives 100.
    m_view.m_pOpacityBar->SetPosition(opacity < 0 ? 0 : int(std::floor(double(opacity) * 100.0 / 255.0 + 0.5)));
    m_view.m_pOpacityBar->SetView(&m_view.Editor());
    m_view.m_pOpacityBar->ShowAt(QCursor::pos());
}
