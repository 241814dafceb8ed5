// The view's fill swatch and line-style sample: they show the drawing's
// current fill and the selection's pen.

#include "ViewTestSupport.h"

#include "widgets/FillWnd.h"
#include "widgets/LineStyleWnd.h"
#include "view/SelectionOperations.h"

namespace {

class ViewSwatches : public ViewFixture {};

TEST_F(ViewSwatches, TheFillSwatchShowsTheCurrentFill)
{
    MakeInchDrawing(m_doc);
    // Starts from a plain FillModel, so the kind and value set below are the only changes to the
    // fill before the view is shown.
    m_doc.SetDefaultFill(FillModel());
    FillModel fill = m_doc.DefaultFill();
    fill.m_kind = kPaintColor;
    fill.m_value = std::int32_t(PaletteColor(5));
    m_doc.SetDefaultFill(fill);
    Show();
    CFillWnd* swatch = m_view->GetFillSwatch();
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->parentWidget(), m_view.get());
    // Measured from the swatch's top down to the view's bottom edge: more than 1 pixel means the
    // top lies above that edge, inside the view.
    const int sy = m_view->height() - swatch->geometry().top();
    EXPECT_GT(sy, 1);
    swatch->UpdateWindow();
    const QImage& image = swatch->BackBuffer();
    EXPECT_EQ(PixelAt(image, image.width() / 2, image.height() / 2), m_doc.Tables().m_palette.ResolveColor(PaletteColor(5)));

    // A changed current fill shows after the attributes hint.
    fill = m_doc.DefaultFill();
    fill.m_value = std::int32_t(PaletteColor(9));
    m_doc.SetDefaultFill(fill);
    m_doc.UpdateAllViews(nullptr, kHintAttributes, nullptr);
    swatch->UpdateWindow();
    // The sample point uses the size from the earlier reference, but the pixel comes from a new
    // BackBuffer call after the repaint.
    EXPECT_EQ(PixelAt(swatch->BackBuffer(), image.width() / 2, image.height() / 2),
              m_doc.Tables().m_palette.ResolveColor(PaletteColor(9)));
}

TEST_F(ViewSwatches, TheLineStyleSampleFollowsTheSelectionsPen)
{
    MakeInchDrawing(m_doc);
    auto* shape = new SolidRect(10, 10, 50, 50, RGB(0, 0, 255));
    // Set after construction because SolidRect's constructor gives the pen kWidthQuarter. The code
    // 6 has to differ from the default pen's, or following the selection could not be told from
    // showing the default.
    shape->m_pen.m_widthCode = 6;
    m_doc.AddShape(shape);
    Show();
    CLineStyleWnd* sample = m_view->GetLineStyleSample();
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->GetPenModel().m_widthCode, m_doc.DefaultPen().m_widthCode);
    m_view->Services().SelectShape(shape, false, false);
    // The test runs no event loop, so it calls the idle update itself after each change of
    // selection.
    m_view->OnIdleUpdateCmdUI();
    EXPECT_EQ(sample->GetPenModel().m_widthCode, 6);
    m_view->Selecting().ClearSelectionList();
    m_view->OnIdleUpdateCmdUI();
    EXPECT_EQ(sample->GetPenModel().m_widthCode, m_doc.DefaultPen().m_widthCode);
}

}  // namespace
