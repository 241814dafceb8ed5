// What the samples and checks of the pen show for the selection: the line
// style and line weight samples, the end marks sample, the pen opacity, the
// pen position and pen style checks. The view keeps what it found until the
// selection, the drawing or an object changes; these tests hold that every
// way a selected object's pen changes shows in them at once.

#include "CommandTestSupport.h"

#include "ids/StringIds.h"
#include "model/VQDimStr.h"
#include "tools/OutlineAdd.h"
#include "kernel/PenModel.h"
#include "view/AttributeOperations.h"
#include "view/TransparencyBar.h"
#include "widgets/EndmarksWnd.h"
#include "widgets/LineStyleWnd.h"
#include "widgets/LineWidthWnd.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Everything the samples show, as one value to compare.
struct Shown {
    int styleSampleWidth = 0;
    int weightSampleWidth = 0;
    int startMark = 0;
    int endMark = 0;
    int penOpacity = 0;
    int positionChecked = -1;   // the pen position item checked, 0 to 2
    bool roundChecked = false;

    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "style " << s.styleSampleWidth << " weight " << s.weightSampleWidth << " marks " << s.startMark
               << "/" << s.endMark << " opacity " << s.penOpacity << " position " << s.positionChecked << " round "
               << s.roundChecked;
}

class SelectionSamples : public CommandFixture {
protected:
    // What the samples show now, asked as the idle update asks them.
    Shown Read()
    {
        Shown s;
        m_view->OnIdleUpdateCmdUI();
        s.styleSampleWidth = m_view->GetLineStyleSample()->GetPenModel().m_widthCode;
        CLineWidthWnd weight;
        CCmdUI weightUi(kCmdLineWeightMenu);
        weightUi.m_pOther = &weight;
        EXPECT_TRUE(m_view->OnCmdMsg(kCmdLineWeightMenu, CCmdTarget::Code::Update, &weightUi));
        s.weightSampleWidth = weight.GetWidthCode();
        CEndmarksWnd marks;
        CCmdUI marksUi(kCmdEndmarks);
        marksUi.m_pOther = &marks;
        EXPECT_TRUE(m_view->OnCmdMsg(kCmdEndmarks, CCmdTarget::Code::Update, &marksUi));
        s.startMark = marks.GetStartStyle();
        s.endMark = marks.GetEndStyle();
        s.penOpacity = m_view->Attributes().GetShownOpacity(CTransparencyBar::kPenOpacity);
        for (int k = 0; k < 3; ++k)
            if (Checked(kCmdPenInside + UINT(k)))
                s.positionChecked = k;
        s.roundChecked = Checked(kCmdEndRound);
        return s;
    }

    // What they should show, from the selected objects themselves: a part
    // the objects share, else the drawing's current pen's.
    Shown Expected()
    {
        const PenModel& current = m_doc.DefaultPen();
        std::vector<PenModel> pens;
        for (CVQShape* shape : m_view->GetSelection())
            pens.push_back(shape->GetPenModel());
        const auto shared = [&](auto part, auto otherwise) {
            if (pens.empty())
                return otherwise;
            for (const PenModel& pen : pens)
                if (part(pen) != part(pens.back()))
                    return otherwise;
            return part(pens.back());
        };
        Shown s;
        s.styleSampleWidth = s.weightSampleWidth =
            shared([](const PenModel& p) { return int(p.m_widthCode); }, int(current.m_widthCode));
        const int marks = shared([](const PenModel& p) { return int(p.m_endMarks); }, int(current.m_endMarks));
        s.startMark = marks & 0x0F;
        s.endMark = marks >> 4;
        const int noOpacity = -1;
        s.penOpacity = pens.empty() ? int(current.m_opacity)
                                    : shared([](const PenModel& p) { return int(p.m_opacity); }, noOpacity);
        if (!pens.empty() && s.penOpacity >= 0 && pens.back().m_kind == kPaintNone)
            s.penOpacity = -1;
        s.positionChecked = shared([](const PenModel& p) { return int(p.Position()); }, int(current.Position()));
        s.roundChecked = shared([](const PenModel& p) { return p.IsRoundPen(); }, current.IsRoundPen());
        return s;
    }

    void PenOpacity(int opacity)
    {
        m_view->UndoHistory().PushUndo(kUndoPenChange);
        PenModel pen;
        pen.m_opacity = BYTE(opacity);
        m_view->Attributes().ApplyPenAttributes(pen, PenModel::kMaskOpacity);
    }
};

// A table of changes, each followed by a read of every sample against what
// the selected objects hold: changes of their pens by command, by Undo and
// Redo of those, and changes of which objects are selected.
TEST_F(SelectionSamples, TheSamplesFollowEveryChangeOfTheSelectedObjectsPens)
{
    for (int i = 0; i < 6; ++i) {
        CVQShape* shape = i % 2 ? static_cast<CVQShape*>(AddLine(20 + 30 * i, 20, 40 + 30 * i, 60))
                                : AddRect(20 + 30 * i, 80, 40 + 30 * i, 100);
        PenModel pen = shape->GetPenModel();
        pen.m_widthCode = 3;
        pen.m_endMarks = 0;
        pen.m_opacity = 255;
        shape->SetPenModel(pen);
    }
    // The objects by their place (Undo by the drawing's bytes makes them anew).
    const auto shape = [&](int i) { return Layer()->m_shapes.GetAt(i); };
    PenModel pen = m_doc.DefaultPen();
    pen.m_widthCode = 13;
    pen.m_endMarks = 0x22;
    m_doc.SetDefaultPen(pen);
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"Select All", [&] { Run(kCmdSelectAll); }},
        {"line weight by command", [&] { Run(kCmdLineWeightFirst + 8); }},
        {"Undo of it", [&] { Run(kCmdEditUndo); }},
        {"Redo of it", [&] { Run(kCmdEditRedo); }},
        {"end marks by the menu's choice", [&] { m_view->Attributes().ApplyEndmarkChoice(3 * 3 + 1); }},
        {"Undo of them", [&] { Run(kCmdEditUndo); }},
        {"Redo of them", [&] { Run(kCmdEditRedo); }},
        {"pen position by command", [&] { Run(kCmdPenInside + 2); }},
        {"pen style by command", [&] { Run(kCmdEndRound); }},
        {"Undo of the style", [&] { Run(kCmdEditUndo); }},
        {"pen opacity", [&] { PenOpacity(128); }},
        {"Undo of the opacity", [&] { Run(kCmdEditUndo); }},
        {"Redo of the opacity", [&] { Run(kCmdEditRedo); }},
        {"one object selected", [&] { Select({shape(2)}); }},
        {"its weight by command", [&] { Run(kCmdLineWeightFirst + 3); }},
        {"everything selected again: the weights differ", [&] { Run(kCmdSelectAll); }},
        {"Undo of the one weight", [&] { Run(kCmdEditUndo); }},
        {"Redo of it", [&] { Run(kCmdEditRedo); }},
        {"Select None", [&] { Run(kCmdSelectNone); }},
        {"Undo of Select None", [&] { Run(kCmdEditUndo); }},
        {"Shift-selection of another object", [&] { m_view->Services().SelectShape(shape(4), true, false); }},
        {"the newest one deselected", [&] { m_view->Services().DeselectShape(shape(4), true); }},
        {"Select All, then one end mark changed", [&] {
             Run(kCmdSelectAll);
             m_view->Attributes().ApplyEndmarkChoice(2 * 3);
         }},
        {"Undo of the end mark", [&] { Run(kCmdEditUndo); }},
        {"Delete", [&] { Run(kCmdEditClear); }},
        {"Undo of Delete", [&] { Run(kCmdEditUndo); }},
    };
    // Asked before every change as well: a sample that kept its first
    // answer would miss the change.
    Read();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(Read(), Expected());
        // And asked again, from what was kept.
        EXPECT_EQ(Read(), Expected());
    }
}

// The pens the samples show, changed on a large selection: the answer kept
// for the selection is the one a walk finds after each change.
TEST_F(SelectionSamples, ALargeSelectionsSamplesFollowItsPens)
{
    for (int i = 0; i < 3000; ++i)
        AddLine(10 + (i % 60) * 5, 10 + (i / 60) * 5, 12 + (i % 60) * 5, 12 + (i / 60) * 5);
    Run(kCmdSelectAll);
    EXPECT_EQ(Read(), Expected());
    for (const int item : {0, 5, 10}) {
        SCOPED_TRACE(item);
        Run(kCmdLineWeightFirst + UINT(item));
        EXPECT_EQ(Read(), Expected());
        Run(kCmdEditUndo);
        EXPECT_EQ(Read(), Expected());
        Run(kCmdEditRedo);
        EXPECT_EQ(Read(), Expected());
    }
}

// Whether Add should be offered, found as a reader of the command would:
// the first selected object in the layer's list that is not a dimension's
// text, and some other selected object it can unite with.
bool AddExpected(const CLayer& layer, const std::vector<CVQShape*>& selection)
{
    std::vector<CVQShape*> others = selection;
    std::erase_if(others, [](const CVQShape* s) { return s->IsKindOf(RUNTIME_CLASS(CVQDimStr)); });
    for (CVQShape* shape : layer.m_shapes) {
        const auto it = std::find(others.begin(), others.end(), shape);
        if (it == others.end())
            continue;
        others.erase(it);
        return CAddContext::CanUnite(*shape, others);
    }
    return false;
}

// The Add command's enable check keeps its answer as the samples do: after
// each change of the selection, of the objects (a nudge apart, Lock and
// Unlock, Delete) and their Undo, it is what the objects hold; and asked
// twice, the second answer (kept) is the first.
TEST_F(SelectionSamples, AddIsOfferedAsTheSelectedObjectsAllow)
{
    // Each put in front of those before: the first rectangle ends at place 0.
    AddLine(30, 200, 80, 220);
    AddRect(200, 20, 240, 60);
    AddRect(58, 58, 90, 90);
    AddRect(20, 20, 60, 60);
    // The objects by their place (Undo by the drawing's bytes makes them anew).
    const auto shape = [&](int i) { return Layer()->m_shapes.GetAt(i); };
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"nothing selected", [] {}},
        {"Select All", [&] { Run(kCmdSelectAll); }},
        {"two apart", [&] { Select({shape(0), shape(2)}); }},
        {"two that overlap", [&] { Select({shape(1), shape(0)}); }},
        {"one of them alone", [&] { Select({shape(0)}); }},
        {"the second nudged away, then both", [&] {
             Select({shape(1)});
             for (int i = 0; i < 12; ++i)
                 m_view->OnKeyDown(VK_RIGHT, false);
             Select({shape(0), shape(1)});
         }},
        {"the first nudged onto the third", [&] {
             Select({shape(0)});
             for (int i = 0; i < 200; ++i)
                 m_view->OnKeyDown(VK_RIGHT, false);
             Select({shape(0), shape(2)});
         }},
        {"Undo", [&] {
             Run(kCmdEditUndo);
             Select({shape(0), shape(2)});
         }},
        {"Lock", [&] { Run(kCmdLock); }},
        {"Unlock", [&] { Run(kCmdUnlock); }},
        {"Undo of Unlock", [&] { Run(kCmdEditUndo); }},
        {"Redo of it", [&] { Run(kCmdEditRedo); }},
        {"Delete of one, then Select All", [&] {
             Select({shape(0)});
             Run(kCmdEditClear);
             Run(kCmdSelectAll);
         }},
        {"Undo of Delete", [&] { Run(kCmdEditUndo); }},
        {"Select None", [&] { Run(kCmdSelectNone); }},
    };
    bool offered = false, withheld = false;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const bool expected = AddExpected(*Layer(), m_view->GetSelection());
        EXPECT_EQ(Enabled(kCmdAdd), expected);
        EXPECT_EQ(Enabled(kCmdAdd), expected);
        (expected ? offered : withheld) = true;
    }
    EXPECT_TRUE(offered);
    EXPECT_TRUE(withheld);
}

}  // namespace
