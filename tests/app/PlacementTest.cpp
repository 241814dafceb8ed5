#include "AppTestSupport.h"

#include "app/CustomMiniDockFrameWnd.h"
#include "app/MainFrame.h"
#include "app/ToolPalette.h"
#include "platform/Profile.h"

#include <QtEndian>

namespace {

class Placement : public ::testing::Test {
protected:
    ScopedProfile m_profile;
    MessageRecorder m_messages;
};

TEST_F(Placement, ARestartShowsTheWindowWhereItWasLeft)
{
    const QRect where(60, 40, 640, 420);
    {
        auto app = StartApp();
        ASSERT_TRUE(app);
        CMainFrame* frame = app->GetMainFrame();
        frame->showNormal();
        frame->setGeometry(where);
        ASSERT_EQ(frame->geometry(), where);
        frame->SavePlacement();
        app->ExitInstance();
    }
    auto app = StartApp();
    ASSERT_TRUE(app);
    CMainFrame* frame = app->GetMainFrame();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->geometry(), where);
}

TEST_F(Placement, AMaximisedWindowComesBackMaximised)
{
    {
        auto app = StartApp();
        ASSERT_TRUE(app);
        app->GetMainFrame()->showMaximized();
        app->GetMainFrame()->SavePlacement();
    }
    auto app = StartApp();
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->GetMainFrame()->isMaximized());
}

TEST_F(Placement, AMinimisedMissingOrDamagedPlacementOpensMaximised)
{
    QByteArray minimised;
    {
        auto app = StartApp();
        ASSERT_TRUE(app);
        app->GetMainFrame()->showNormal();
        app->GetMainFrame()->setGeometry(10, 10, 300, 200);
        minimised = app->GetMainFrame()->GetPlacement();
        qToLittleEndian<qint32>(CMainFrame::kShowMinimized, minimised.data());
    }
    const QByteArray records[] = {QByteArray(), minimised, QByteArray("\x01\x00\x00\x00garbage", 11),
                                  QByteArray("\x01\x00", 2)};
    for (const QByteArray& record : records) {
        WriteProfileBinary("MainWindow", "Placement", record);
        auto app = StartApp();
        ASSERT_TRUE(app);
        EXPECT_TRUE(app->GetMainFrame()->isMaximized()) << record.toHex().toStdString();
    }
}

}  // namespace

namespace {

// With places remembered, the tool palette comes back where it was left when
// the window closed; without, nothing is written and it starts at its
// usual place. It is shown at start either way.
TEST_F(Placement, TheToolPaletteComesBackWhereItWasLeftWhenPlacesAreRemembered)
{
    const QString section = QStringLiteral("PalleteState-Bar%1").arg(CToolPalette::kBarId);
    for (const int remembered : {1, 0}) {
        SCOPED_TRACE(remembered);
        ScopedProfile profile;
        WriteProfileInt("ApplicationDefaults", "ToolSaveLocation", remembered);
        QPoint start;
        QPoint moved;
        {
            auto app = StartApp();
            ASSERT_TRUE(app);
            CCustomMiniDockFrameWnd* palette = app->GetMainFrame()->GetToolPaletteFrame();
            ASSERT_NE(palette, nullptr);
            EXPECT_TRUE(palette->isVisible());
            start = palette->pos();
            moved = start + QPoint(120, 80);
            palette->move(moved);
            palette->hide();
            EXPECT_TRUE(app->GetMainFrame()->close());
            app->ExitInstance();
        }
        EXPECT_EQ(GetProfileInt(section, "XPos", -1), remembered ? moved.x() : -1);
        EXPECT_EQ(GetProfileInt(section, "YPos", -1), remembered ? moved.y() : -1);
        auto app = StartApp();
        ASSERT_TRUE(app);
        CCustomMiniDockFrameWnd* palette = app->GetMainFrame()->GetToolPaletteFrame();
        EXPECT_EQ(palette->pos(), remembered ? moved : start);
        EXPECT_TRUE(palette->isVisible());
    }
}

} // namespace
