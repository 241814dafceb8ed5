// A press with an extrude tool on a parallel-line object: the band cannot
// start there, and the user is offered to break the object up instead.

#include "view/ViewMouseTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQParallelLine.h"
#include "platform/ModalDialog.h"
#include "tools/ExtrudeBreakUpDlg.h"

#include <QPushButton>

#include <algorithm>

namespace {

// Checks that pressing with the extrude tool on a parallel-line object opens an offer dialog
// instead of starting a tool run. The test replaces the modal dialog runner with a lambda that
// counts the offers and returns a scripted answer. A first press is answered with cancel and a
// second with break up, and the layer is inspected after each.
class ExtrudePress : public MouseFixture {
protected:
    void SetUp() override
    {
        MouseFixture::SetUp();
        MakeInchDrawing(m_doc);
    }
};

}  // namespace

TEST_F(ExtrudePress, AParallelLineObjectIsOfferedToBeBrokenUp)
{
    ShowScripted();
    ParallelAttr parallel = m_doc.DefaultParallel();
    parallel.m_width = Pt(20);
    m_doc.SetDefaultParallel(parallel);
    auto* band = new CVQParallelLine(LongPoint{Pt(100), Pt(200)}, LongPoint{Pt(300), Pt(200)}, m_doc.DefaultParallel());
    band->UpdateExtents();
    m_doc.AddShape(band);
    int offers = 0;
    int answer = CExtrudeBreakUpDlg::kCancel;
    const ModalDialogRunner old = SetModalDialogRunner([&](QDialog& dialog) {
        ++offers;
        auto* offer = dynamic_cast<CExtrudeBreakUpDlg*>(&dialog);
        EXPECT_TRUE(offer);
        if (offer) {
            EXPECT_TRUE(offer->CancelButton()->isDefault());
        }
        return answer;
    });
    Choose(kToolExtrude);
    const LongRect extents = band->GetExtents();
    // Fixed-point units are 65536 to the point, so this is the vertical middle of the band in
    // points.
    const double y = (double(extents.top) + double(extents.bottom)) / 2.0 / 65536.0;

    PressAt(200, y);
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(m_tools.m_runs.empty());
    ASSERT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), 1);
    EXPECT_EQ(m_doc.GetActiveLayer()->m_shapes[0], band);

    // The runner captured this variable by reference, so the second press gets the new answer.
    answer = CExtrudeBreakUpDlg::kBreakUp;
    PressAt(200, y);
    EXPECT_EQ(offers, 2);
    EXPECT_TRUE(m_tools.m_runs.empty());
    const auto& shapes = m_doc.GetActiveLayer()->m_shapes;
    EXPECT_GE(shapes.GetSize(), 2);
    EXPECT_EQ(std::find(shapes.begin(), shapes.end(), band), shapes.end());
    SetModalDialogRunner(old);
}
