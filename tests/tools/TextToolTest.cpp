// The text tool through the tracking loop of a real view: a click starts an
// auto-sizing text at the point, a drag a framed text of the dragged box
// (unless it is narrower than 5 points or lower than one line of the
// current font, when it counts as a click); the new text takes the
// drawing's pen, fill and text settings, is selected alone and is edited
// at once.

#include "ToolTestSupport.h"

#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQText.h"
#include "platform/Font.h"
#include "view/InplaceEdit.h"
#include "support/ViewCommandRoute.h"
#include "undo/UndoHistory.h"
#include "view/commands/ViewEditor.h"

#include <array>

namespace {

class TextTool : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        TextParams text = m_doc.DefaultText();
        SetFaceName(text.m_font, "Arial");
        text.m_font.lfCharSet = ANSI_CHARSET;
        m_doc.SetDefaultText(text);
        // One line of this font is some 20 pixels high at actual size.
        text = m_doc.DefaultText();
        text.m_font.lfHeight = -24;
        m_doc.SetDefaultText(text);
        FillModel fill = m_doc.DefaultFill();
        fill.m_kind = kPaintColor;
        fill.m_value = 0x01000003;
        m_doc.SetDefaultFill(fill);
        PenModel pen = m_doc.DefaultPen();
        pen.m_value = 0x01000005;
        m_doc.SetDefaultPen(pen);
    }
    std::vector<int> UndoNames() const
    {
        std::vector<int> names;
        for (int i = 0; i < m_view->UndoHistory().GetUndoPosition(); ++i)
            names.push_back(m_view->UndoHistory().GetUndoItem(i).m_actionStringId);
        return names;
    }
};

TEST_F(TextTool, AClickMakesAnAutoSizedTextAndADragAFramedOneBothEditedAtOnce)
{
    struct Case {
        const char* name;
        LongPoint press;
        LongPoint release;
        bool framed;
        std::array<LongPoint, 4> corners;
    };
    // A click: the text's first line starts at the point, its frame's
    // corner 3 points to the left of it and 6 above.
    const std::array<LongPoint, 4> clicked{P(97, 94), P(97, 94), P(97, 94), P(97, 94)};
    const std::array<LongPoint, 4> box{P(100, 100), P(200, 100), P(200, 160), P(100, 160)};
    const Case cases[] = {
        {"click", P(100, 100), P(100, 100), false, clicked},
        {"drag down and right", P(100, 100), P(200, 160), true, box},
        {"drag up and left", P(200, 160), P(100, 100), true, box},
        {"drag up and right", P(100, 160), P(200, 100), true, box},
        {"too narrow a drag", P(100, 100), P(104, 160), false, clicked},
        {"too low a drag", P(100, 100), P(200, 110), false, clicked},
        {"a narrow box", P(100, 100), P(105, 160), true, {P(100, 100), P(105, 100), P(105, 160), P(100, 160)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view->EndTextEdit();
        RemoveAll();
        const std::vector<int> before = UndoNames();
        const double px = c.press.x / 65536.0, py = c.press.y / 65536.0;
        const double rx = c.release.x / 65536.0, ry = c.release.y / 65536.0;
        SendCommand(*m_view, kToolText);
        MoveTo((px + rx) / 2, (py + ry) / 2);
        MoveTo(rx, ry);
        ReleaseAt(rx, ry);
        ASSERT_TRUE(Run(kToolText, px, py));

        ASSERT_EQ(Layer().m_shapes.GetSize(), 1);
        auto* text = dynamic_cast<CVQText*>(Layer().m_shapes[0]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->IsAutoResizing(), !c.framed);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(text->GetShapePoint(i), c.corners[size_t(i)]) << "corner " << i;
        EXPECT_TRUE(text->GetBody().IsEmpty());
        EXPECT_TRUE(text->GetFillModel() == m_doc.DefaultFill());
        EXPECT_EQ(text->GetPenModel().m_value, m_doc.DefaultPen().m_value);
        EXPECT_TRUE(text->GetTextParams() == m_doc.DefaultText());
        EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{text});
        // A framed text is a step of its own; a clicked one becomes part of
        // the edit's step, so Undo leaves no empty text behind.
        std::vector<int> expected = before;
        if (c.framed)
            expected.push_back(kUndoCreation);
        EXPECT_EQ(UndoNames(), expected);

        // The editor is open on it, over its place, with the caret at the
        // start.
        ASSERT_TRUE(m_view->Editor().IsEditingText());
        EXPECT_EQ(m_view->GetEditedText(), text);
        const CInplaceEdit& edit = m_view->Editor().InplaceEdit();
        EXPECT_EQ(edit.IsAutoSize(), !c.framed);
        EXPECT_EQ(edit.GetCaret(), 0);
        POINT inner;
        m_view->Services().GetMapper().LPtoDPPoint(inner, c.corners[0] + P(3, 3));
        if (c.framed) {
            EXPECT_EQ(edit.GetFrame().left, inner.x);
            EXPECT_EQ(edit.GetFrame().top, inner.y);
        } else {
            EXPECT_EQ(edit.GetAnchor().x, inner.x);
            EXPECT_EQ(edit.GetAnchor().y, inner.y);
        }
    }
}

} // namespace
