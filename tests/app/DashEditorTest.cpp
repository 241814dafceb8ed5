// Edit Dashed Line Style: the pattern rebuilt during a drag, the limits
// taken at the release, and the dialog's Revert, OK and Cancel.

#include "AppTestSupport.h"

#include "app/EditLineStyleDlg.h"

#include <QPushButton>
#include <QRadioButton>

#include <cstring>

namespace {

// A working copy of the lengths given.
DashWorkingCopy Style(std::initializer_list<int> lengths)
{
    DashWorkingCopy w;
    w.fill(0xFF);
    w[0] = BYTE(lengths.size());
    int i = 1;
    for (int l : lengths)
        w[size_t(i++)] = BYTE(l);
    return w;
}

std::vector<int> Lengths(const DashWorkingCopy& w)
{
    std::vector<int> out;
    for (int i = 1; i <= w[0]; ++i)
        out.push_back(w[size_t(i)]);
    return out;
}

TEST(DashRebuild, DragsInsertAndDelete)
{
    struct Case {
        const char* what;
        std::initializer_list<int> style;
        int press, position;
        bool dash;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"back at the press", {12, 2, 1, 2}, 13, 13, true, {12, 2, 1, 2}},
        {"a dash after a final gap", {6, 2}, 8, 12, true, {6, 2, 4}},
        {"the final gap grows", {6, 2}, 8, 12, false, {6, 6}},
        {"a dash lengthened inside", {6, 2}, 3, 5, true, {8, 2}},
        {"a gap put into a dash", {6, 2}, 3, 5, false, {3, 2, 3, 2}},
        {"a gap removed joins the dashes", {6, 2, 1, 2}, 8, 5, true, {6, 2}},
        {"left past a gap", {6, 2, 4, 2}, 8, 4, true, {8, 2}},
        {"a solid style becomes one dash", {}, 0, 9, true, {9}},
    };
    for (const Case& c : cases) {
        const DashWorkingCopy w = RebuildDashStyle(Style(c.style), c.press, c.position, c.dash);
        EXPECT_EQ(Lengths(w), c.expected) << c.what;
        EXPECT_EQ(w[size_t(w[0]) + 1], 0xFF) << c.what;
    }
}

TEST(DashRebuild, LengthsStopAt254)
{
    const DashWorkingCopy w = RebuildDashStyle(Style({250, 2}), 10, 30, true);
    EXPECT_EQ(Lengths(w), (std::vector<int>{254, 2}));
}

class DashDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_entry.count = 2;
        m_entry.lengths[0] = 6;
        m_entry.lengths[1] = 2;
        m_dialog = std::make_unique<CEditLineStyleDlg>(m_entry);
        m_editor = m_dialog->GetEditor();
    }
    // A drag in the editor from one point position to another, in the upper
    // or lower half.
    void Drag(int from, int to, bool upper)
    {
        const int y = upper ? 2 : m_editor->height() - 2;
        m_editor->PointerAt(from * CEditLineStyleWnd::kPixelsPerPoint, y);
        m_editor->Press();
        m_editor->PointerAt(to * CEditLineStyleWnd::kPixelsPerPoint, y);
        m_editor->Release();
    }
    DashStyle m_entry;
    std::unique_ptr<CEditLineStyleDlg> m_dialog;
    CEditLineStyleWnd* m_editor = nullptr;
};

TEST_F(DashDialog, RevertFollowsTheWorkingCopy)
{
    EXPECT_FALSE(m_dialog->GetRevert()->isEnabled());
    Drag(8, 11, false);
    EXPECT_EQ(Lengths(m_dialog->GetWorkingCopy()), (std::vector<int>{6, 2, 3}));
    EXPECT_TRUE(m_dialog->GetRevert()->isEnabled());
    Drag(11, 8, false);   // back to the pattern it started with
    EXPECT_EQ(Lengths(m_dialog->GetWorkingCopy()), (std::vector<int>{6, 2}));
    EXPECT_FALSE(m_dialog->GetRevert()->isEnabled());
    Drag(8, 10, true);
    m_dialog->OnRevert();
    EXPECT_EQ(Lengths(m_dialog->GetWorkingCopy()), (std::vector<int>{6, 2}));
    EXPECT_FALSE(m_dialog->GetRevert()->isEnabled());
}

TEST_F(DashDialog, ALongPatternKeepsFourteenLengths)
{
    // Fourteen lengths of 2; a gap put into the first dash makes sixteen
    // while the button is down.
    m_entry.count = 14;
    for (int i = 0; i < 14; ++i)
        m_entry.lengths[size_t(i)] = 2;
    m_dialog = std::make_unique<CEditLineStyleDlg>(m_entry);
    m_editor = m_dialog->GetEditor();
    m_editor->PointerAt(3, 2);
    m_editor->Press();
    m_editor->PointerAt(6, 2);
    EXPECT_EQ(m_dialog->GetWorkingCopy()[0], 16);
    m_editor->Release();
    const DashWorkingCopy& w = m_dialog->GetWorkingCopy();
    EXPECT_EQ(Lengths(w), (std::vector<int>{1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(w[15], 0xFF);
}

TEST_F(DashDialog, OkWritesTheEntryAndCancelDoesNot)
{
    Drag(8, 11, false);
    m_dialog->reject();
    EXPECT_EQ(m_entry.count, 2);
    m_dialog->accept();
    EXPECT_EQ(m_entry.count, 3);
    EXPECT_EQ(m_entry.lengths[2], 3);
    EXPECT_EQ(m_entry.lengths[3], 0xFF);
}

TEST_F(DashDialog, UnitsChangeOnlyTheRuler)
{
    const DashWorkingCopy before = m_dialog->GetWorkingCopy();
    m_dialog->m_pCentimetre->click();
    EXPECT_EQ(m_dialog->GetUnits(), 1);
    EXPECT_EQ(m_dialog->GetWorkingCopy(), before);
}

}  // namespace
