// The drawing view tells the main window its tool each time the tool
// changes, so that the tool palette's group button shows it: a tool chosen
// by command, and a symbol to place (shown as Repeated Paste).

#include "tools/ToolTestSupport.h"

#include "ids/CommandIds.h"
#include "support/ViewCommandRoute.h"
#include "view/ClipboardOperations.h"
#include "view/commands/ViewEditor.h"

#include <functional>
#include <vector>

namespace {

class ToolPaletteShow : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        CSolvaneView::SetToolPaletteShow([this](UINT tool) { m_shown.push_back(tool); });
    }
    void TearDown() override
    {
        CSolvaneView::SetToolPaletteShow(nullptr);
        ToolFixture::TearDown();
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
}

} // namespace
