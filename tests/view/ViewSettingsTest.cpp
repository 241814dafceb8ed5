// The view asks the program only through the settings it is handed: with no
// program object at all, handed settings steer the cursor, the tools, the
// cursor read-out, Mirror and Copy Attributes, and a view handed none takes
// the preferences' defaults.

#include "CommandTestSupport.h"

#include "ids/CommandIds.h"
#include "kernel/FillModel.h"
#include "model/AttributeSet.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "support/ScopedViewSettings.h"
#include "view/ViewSettings.h"
#include "view/commands/ViewEditor.h"

#include <cstdint>
#include <functional>

namespace {

constexpr std::int32_t kPalette = 0x01000000;   // a palette entry's value: index 0

class TestSettings final : public IViewSettings {
public:
    bool CrossCursor() const override { return cross; }
    bool ShowCursorPosition() const override { return showPosition; }
    void SetShowCursorPosition(bool on) override { showPosition = on; }
    bool OpenAtCenter() const override { return openAtCenter; }
    bool ClickStartsLines() const override { return clickStarts; }
    bool LinkedDimensions() const override { return linked; }
    int MirrorCopy() const override { return mirror; }
    void SetMirrorCopy(int choice) override { mirror = choice; }
    AttributeSet& CopiedAttributes() override { return copied; }
    CCommandRouter& Router() override { return router; }
    void RunIdleWork() override { ++idleRuns; }

    bool cross = true;
    bool showPosition = false;
    bool openAtCenter = false;
    bool clickStarts = false;
    bool linked = true;
    int mirror = 0;
    AttributeSet copied;
    CCommandRouter router;
    int idleRuns = 0;
};

class ViewSettings : public CommandFixture {
protected:
    int ShowPositionCheck()
    {
        CCmdUI ui(kCmdShowCursorPosition);
        m_view->OnCmdMsg(kCmdShowCursorPosition, CCmdTarget::Code::Update, &ui);
        return ui.m_nCheck;
    }
};

// Each question the view asks, answered once by a view handed nothing (the
// defaults) and then by handed settings set the other way.
TEST_F(ViewSettings, EachPreferenceIsReadFromTheHandedSettings)
{
    struct Case {
        const char* what;
        bool withoutSettings;
        std::function<void(TestSettings&)> flip;
        std::function<bool(CSolvaneView&)> read;
    };
    const Case cases[] = {
        {"linked dimensions", true, [](TestSettings& s) { s.linked = false; },
         [](CSolvaneView& v) { return v.Services().LinksNewDimensions(); }},
        {"click starts lines", false, [](TestSettings& s) { s.clickStarts = true; },
         [](CSolvaneView& v) { return v.Services().ClickStartsLines(); }},
        {"cross-hair guides of a drawing tool", true, [](TestSettings& s) { s.cross = false; },
         [](CSolvaneView& v) {
             v.Editor().SetCurrentTool(kToolLine);
             const bool on = v.UsesCrossHairGuides();
             v.Editor().SetCurrentTool(kToolArrow);
             return on;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_view->GetSettings(), nullptr);
        EXPECT_EQ(c.read(*m_view), c.withoutSettings);
        TestSettings settings;
        ScopedViewSettings handed(*m_view, &settings);
        EXPECT_EQ(c.read(*m_view), c.withoutSettings);
        c.flip(settings);
        EXPECT_EQ(c.read(*m_view), !c.withoutSettings);
    }
}

// Show Cursor Position turns the handed setting on and off and checks its
// item by it; without settings the command changes nothing.
TEST_F(ViewSettings, ShowCursorPositionTogglesTheHandedSetting)
{
    Run(kCmdShowCursorPosition);
    EXPECT_EQ(ShowPositionCheck(), 0);

    TestSettings settings;
    ScopedViewSettings handed(*m_view, &settings);
    Run(kCmdShowCursorPosition);
    EXPECT_TRUE(settings.showPosition);
    EXPECT_EQ(ShowPositionCheck(), 1);
    Run(kCmdShowCursorPosition);
    EXPECT_FALSE(settings.showPosition);
    EXPECT_EQ(ShowPositionCheck(), 0);
}

// Copy Attributes fills the handed set, and Apply Attributes applies it.
TEST_F(ViewSettings, CopyAndApplyAttributesUseTheHandedSet)
{
    TestSettings settings;
    ScopedViewSettings handed(*m_view, &settings);
    CVQShape* source = AddRect(100, 100, 140, 120);
    CVQShape* target = AddRect(200, 100, 240, 120);
    FillModel fill;
    fill.m_kind = kPaintColor;
    fill.m_value = kPalette + 7;
    source->SetFillModel(fill);
    ASSERT_NE(target->GetFillModel(), fill);
    m_view->Services().SelectShape(source, false, false);
    Run(kCmdCopyAttributes);
    EXPECT_EQ(settings.copied.m_fill.m_value, fill.m_value);
    m_view->Selecting().ClearSelectionList();
    m_view->Services().SelectShape(target, false, false);
    Run(kCmdApplyAttributes);
    EXPECT_EQ(target->GetFillModel(), fill);
}

}  // namespace
