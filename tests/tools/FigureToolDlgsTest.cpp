// The Tool Options dialogs of the regular polygon and star tools: what OK
// takes and what it refuses.

#include "platform/MessageBox.h"
#include "tools/FigureToolDlgs.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Types text into the two option dialogs, calls accept directly and checks the result, the stored
// values and the messages. A message box handler collects the texts and answers OK, so a refused
// input shows up as an entry in the list instead of a box on screen. The old handler is put back
// after each test.
class FigureToolDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHandler(m_old); }

    MessageBoxHandler m_old;
    std::vector<QString> m_boxes;
};

TEST_F(FigureToolDialogs, TheSideCountMustLieBetweenThreeAndSixteen)
{
    struct Case {
        const char* typed;
        bool taken;
    };
    for (const Case& c : {Case{"2", false}, Case{"17", false}, Case{"abc", false}, Case{"3", true}, Case{"16", true}}) {
        SCOPED_TRACE(c.typed);
        m_boxes.clear();
        CRegularPolyDlg dialog(6);
        dialog.SidesEdit()->setText(QString::fromLatin1(c.typed));
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.taken);
        EXPECT_EQ(m_boxes.size(), c.taken ? 0u : 1u);
        // A refused entry leaves the 6 given to the constructor.
        EXPECT_EQ(dialog.m_sides, c.taken ? QString::fromLatin1(c.typed).toInt() : 6);
    }
}

TEST_F(FigureToolDialogs, TheStarTakesAnyWholeThicknessButChecksItsPointCount)
{
    CStarDialog dialog(5, 50);
    dialog.PointsEdit()->setText("65");
    dialog.ThicknessEdit()->setText("250");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // One bad field holds back both: the thickness 250 is acceptable, yet it is not stored while
    // the point count is 65.
    EXPECT_EQ(dialog.m_points, 5);
    EXPECT_EQ(dialog.m_thickness, 50);
    ASSERT_EQ(m_boxes.size(), 1u);

    // The thickness field still holds 250, so only the count is retyped.
    dialog.PointsEdit()->setText("64");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_points, 64);
    EXPECT_EQ(dialog.m_thickness, 250);

    CStarDialog other(5, 50);
    other.ThicknessEdit()->setText("half");
    other.accept();
    EXPECT_NE(other.result(), QDialog::Accepted);
    EXPECT_EQ(other.m_thickness, 50);
}

}  // namespace
