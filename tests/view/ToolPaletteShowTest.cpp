// The drawing view tells the main window its tool each time the tool
// changes, so that the tool palette's group button shows it: a tool chosen
// by command, a symbol to place (shown as Repeated Paste), and the second
// click of the arrow tool on a selected text, which starts editing it with
// the text tool.

#include "tools/ToolTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQText.h"
#include "support/ViewCommandRoute.h"
#include "view/ClipboardOperations.h"
#include "view/commands/ViewEditor.h"

#include <QTest>

#include <functional>
#include <vector>

namespace {

class ToolPaletteShow : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        SetFaceName(m_doc.m_textParams.m_font, "Arial");
        m_doc.m_textParams.m_font.lfHeight = -24;
        CSolvaneView::SetToolPaletteShow([this](UINT tool) { m_shown.push_back(tool); });
    }
    void TearDown() override
    {
        CSolvaneView::SetToolPaletteShow(nullptr);
        ToolFixture::TearDown();
    }
    // A text "Hi" ended and selected with the arrow tool.
    CVQText* SelectedText()
    {
        SendCommand(*m_view, kToolText);
        ReleaseAt(100, 100);
        if (!Run(kToolText, 100, 100))
            return nullptr;
        QTest::keyClicks(m_view.get(), "Hi");
        m_view->EndTextEdit();
        SendCommand(*m_view, kToolArrow);
        auto* text = Layer().m_shapes.GetSize() == 1 ? dynamic_cast<CVQText*>(Layer().m_shapes[0]) : nullptr;
        if (text)
            m_view->Services().SelectShape(text, false, false);
        return text;
    }
    std::vector<UINT> m_shown;
};

TEST_F(ToolPaletteShow, EachToolChangeShowsTheNewToolInThePalette)
{
    struct Case {
        const char* what;
        std::function<void(ToolPaletteShow&)> change;
        UINT tool;
        UINT shown;
    } cases[] = {
        {"a tool command", [](ToolPaletteShow& f) { SendCommand(*f.m_view, kToolCentreCircle); }, kToolCentreCircle,
         kToolCentreCircle},
        {"a symbol to place",
         [](ToolPaletteShow& f) { f.m_view->Clipboard().BeginPlaceSymbol(QByteArray("symbol"), false); },
         kToolPlaceSymbol, kToolRepeatedPaste},
        {"the second click on a selected text",
         [](ToolPaletteShow& f) {
             CVQText* text = f.SelectedText();
             ASSERT_NE(text, nullptr);
             f.m_shown.clear();
             const LongPoint c0 = text->GetShapePoint(0);
             const double x = c0.x / 65536.0 + 4;
             const double y = c0.y / 65536.0 + 10;
             f.ReleaseAt(x, y);
             f.m_script.SetCursorPos(f.ClientOf(x, y));
             f.m_view->OnLButtonDown(MK_LBUTTON, f.ClientOf(x, y));
             ASSERT_TRUE(f.m_view->Editor().IsEditingText());
         },
         kToolText, kToolText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendCommand(*m_view, kToolArrow);
        ASSERT_FALSE(m_shown.empty());
        EXPECT_EQ(m_shown.back(), UINT(kToolArrow));
        m_shown.clear();
        c.change(*this);
        ASSERT_EQ(m_view->CurrentTool(), c.tool);
        ASSERT_FALSE(m_shown.empty());
        EXPECT_EQ(m_shown.front(), c.shown);
        EXPECT_EQ(m_shown.back(), c.shown);
    }
    m_view->EndTextEdit();
}

} // namespace
