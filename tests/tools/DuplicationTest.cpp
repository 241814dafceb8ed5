// Linear and circular duplication: the placements of the copies against
// the plain geometry, the two dialogs (their defaults, the conversion
// between distance-and-angle and offsets, the checks of the counts), and
// the commands in a real view with the undo step they record.

#include "ToolTestSupport.h"

#include "widgets/NumberEdit.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQRectangle.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "tools/Duplication.h"
#include "tools/DuplicationDlgs.h"
#include "undo/UndoHistory.h"
#include "view/SelectionOperations.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr Fixed Deg(double d)
{
    return Fixed(d * 65536.0);
}

// What a length loses on its way through a field shown to 0.0001 inch.
constexpr double kReadBack = 0.01 * 65536;

LongPoint Polar(const LongPoint& centre, double r, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    return LongPoint{Fixed(centre.x + r * 65536.0 * std::cos(a)), Fixed(centre.y - r * 65536.0 * std::sin(a))};
}

// ---- the placements ---------------------------------------------------------------------------

TEST(LinearDuplication, OffsetsOfOneAndTwoDirections)
{
    struct Case {
        int n1, n2;
        LongPoint step1, step2;
        std::vector<LongPoint> expected;
    };
    const Case cases[] = {
        // Four along x at 10: three copies beside the original.
        {4, 1, P(10, 0), P(0, 0), {P(10, 0), P(20, 0), P(30, 0)}},
        // A grid of 3 x 2: five copies, the original left out.
        {3, 2, P(10, 0), P(0, 5), {P(10, 0), P(20, 0), P(0, 5), P(10, 5), P(20, 5)}},
        // Counts of 1 and 1: nothing.
        {1, 1, P(10, 0), P(0, 5), {}},
        // A count below 1 is no duplication either.
        {0, 3, P(10, 0), P(0, 5), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n1 * 10 + c.n2);
        EXPECT_EQ(LinearCopyOffsets(c.n1, c.n2, c.step1, c.step2), c.expected);
    }
}

TEST(LinearDuplication, AStepFromDistanceAndAngleIsTheRoundedPolarPoint)
{
    struct Case {
        Fixed distance;
        Fixed angle;
    };
    const Case cases[] = {{Pt(10), Deg(0)}, {Pt(10), Deg(90)}, {Pt(12.5), Deg(30)}, {Pt(100), Deg(225)}, {Pt(7), Deg(359)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle / 65536);
        const LongPoint step = LinearDirectionStep(false, c.distance, c.angle);
        const double a = c.angle / 65536.0 * std::numbers::pi / 180.0;
        EXPECT_NEAR(step.x, c.distance * std::cos(a), 1.0);
        // y grows downward: a positive angle goes up the screen.
        EXPECT_NEAR(step.y, -c.distance * std::sin(a), 1.0);
    }
    EXPECT_EQ(LinearDirectionStep(true, Pt(3), Pt(-4)), P(3, -4));
}

TEST(CircularDuplication, TheAngleStepSpreadsOverAFullTurnOrReachesTheArcsEnd)
{
    struct Case {
        int copies;
        Fixed angle;
        bool proportional;
        Fixed step;
    };
    const Case cases[] = {
        {4, Deg(360), true, Deg(90)},  {4, Deg(180), true, Deg(60)}, {4, Deg(30), false, Deg(30)},
        {1, Deg(360), true, Deg(360)}, {3, Deg(90), true, Deg(45)},
    };
    for (const Case& c : cases) {
        CircularDupParams p;
        p.copies = c.copies;
        p.angle = c.angle;
        p.proportional = c.proportional;
        EXPECT_EQ(CircularAngleStep(p), c.step) << c.copies << " " << c.angle;
    }
}

TEST(CircularDuplication, RingsAndCopiesGiveTheirAnglesAndRadialOffsets)
{
    CircularDupParams p;
    p.rings = 2;
    p.copies = 4;
    p.angle = Deg(360);
    p.radius = Pt(20);
    p.shift = Deg(45);
    const std::vector<CircularPlacement> placements = CircularPlacements(p);
    ASSERT_EQ(placements.size(), 7u);
    for (const CircularPlacement& place : placements) {
        const int expected = (place.ring * 45 + place.copy * 90) % 360;
        EXPECT_EQ(place.angle, Deg(expected)) << place.ring << "," << place.copy;
        EXPECT_EQ(place.radialOffset, Fixed(place.ring * Pt(20)));
    }
    // The original is left out.
    EXPECT_FALSE(placements.front().ring == 0 && placements.front().copy == 0);
    p.rings = 1;
    p.copies = 1;
    EXPECT_TRUE(CircularPlacements(p).empty());
}

TEST(CircularDuplication, TheRunningAngleStaysWithinATurnForManyRingsAndLargeShifts)
{
    // 9999 rings shifted by 359 degrees each: i x shift is far beyond the
    // 16.16 range; every angle still lies in 0 .. 360.
    CircularDupParams p;
    p.rings = 9999;
    p.copies = 1;
    p.shift = Deg(359);
    p.radius = Pt(1);
    const std::vector<CircularPlacement> placements = CircularPlacements(p);
    ASSERT_EQ(placements.size(), 9998u);
    for (const CircularPlacement& place : placements) {
        ASSERT_GE(place.angle, 0);
        ASSERT_LT(place.angle, Deg(360));
        ASSERT_EQ(place.angle, Deg((place.ring * 359) % 360));
    }
}

TEST(CircularDuplication, TheRadialMoveGoesOutwardAndACopyOnTheCentreMovesAlongItsAngle)
{
    const LongPoint centre = P(100, 100);
    struct Case {
        LongPoint p;
        Fixed offset;
        Fixed angle;
        LongPoint move;
    };
    const Case cases[] = {
        {P(130, 100), Pt(20), Deg(0), P(20, 0)},
        {P(100, 70), Pt(20), Deg(90), P(0, -20)},
        {P(70, 100), Pt(10), Deg(180), P(-10, 0)},
        // No offset: no move at all (the plain scaled division by a zero
        // length would shift the copy by one unit up and to the left).
        {centre, 0, Deg(0), P(0, 0)},
        {centre, 0, Deg(135), P(0, 0)},
        // On the centre with an offset: along the copy's own angle.
        {centre, Pt(20), Deg(90), P(0, -20)},
        {centre, Pt(20), Deg(180), P(-20, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle / 65536);
        const LongPoint move = CircularRadialMove(c.p, centre, c.offset, c.angle);
        EXPECT_NEAR(move.x, c.move.x, 1);
        EXPECT_NEAR(move.y, c.move.y, 1);
    }
}

// ---- the dialogs ------------------------------------------------------------------------------

class DuplicationDialogs : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        // Lengths shown to 0.0001 inch, so that values read back from the
        // fields differ from the set ones by less than 0.01 point.
        ScaleUnitsSettings settings;
        settings.unitCode = 0x4000;
        settings.lengthPrecision = 4;
        settings.anglePrecision = 3;
        settings.defaultScale = 4;
        m_doc.ApplyScaleAndUnits(settings);
        m_doc.GetActiveLayer()->m_scaleIndex = 4;
        m_doc.RefreshDimUnit();
        m_oldBox = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_oldBox);
        ToolFixture::TearDown();
    }
    static void Type(CNumberEdit* edit, int kind, Fixed value)
    {
        edit->SetUnitValue(kind, value);
    }
    std::vector<QString> m_boxes;
    MessageBoxHandler m_oldBox;
};

TEST_F(DuplicationDialogs, LinearDefaultsAndTheSecondDirectionsControls)
{
    CLinearDupDlg dialog(&m_doc);
    EXPECT_EQ(dialog.m_nDirections, 0);
    EXPECT_EQ(dialog.m_nCount1, 1);
    EXPECT_EQ(dialog.m_nCount2, 1);
    EXPECT_EQ(dialog.Label(CLinearDupDlg::kLabel1A)->text(), "Distance:");
    EXPECT_EQ(dialog.Label(CLinearDupDlg::kLabel1B)->text(), "Angle:");
    EXPECT_FALSE(dialog.CountEdit(1)->isEnabled());
    EXPECT_FALSE(dialog.Edit(CLinearDupDlg::kValue2A)->isEnabled());
    dialog.DirectionsButton(1)->setChecked(true);
    EXPECT_EQ(dialog.m_nDirections, 1);
    EXPECT_TRUE(dialog.CountEdit(1)->isEnabled());
    EXPECT_TRUE(dialog.Edit(CLinearDupDlg::kValue2B)->isEnabled());
    EXPECT_TRUE(dialog.ModeButton(1, 1)->isEnabled());
}

TEST_F(DuplicationDialogs, SwitchingModesConvertsTheValuesBothWays)
{
    struct Case {
        double distance;
        double angle;
    };
    const Case cases[] = {{10, 0}, {10, 90}, {25, 30}, {40, 210}, {5, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        for (int d = 0; d < 2; ++d) {
            CLinearDupDlg dialog(&m_doc);
            const int a = d == 0 ? CLinearDupDlg::kValue1A : CLinearDupDlg::kValue2A;
            const int b = d == 0 ? CLinearDupDlg::kValue1B : CLinearDupDlg::kValue2B;
            Type(dialog.Edit(a), CNumberEdit::kLength, Pt(c.distance));
            Type(dialog.Edit(b), CNumberEdit::kAngle, Deg(c.angle));
            dialog.ModeButton(d, 1)->setChecked(true);
            EXPECT_EQ(d == 0 ? dialog.m_nMode1 : dialog.m_nMode2, 1);
            const double r = c.angle * std::numbers::pi / 180.0;
            EXPECT_NEAR(dialog.GetValueA(d), Pt(c.distance) * std::cos(r), kReadBack);
            EXPECT_NEAR(dialog.GetValueB(d), -Pt(c.distance) * std::sin(r), kReadBack);
            EXPECT_EQ(dialog.Label(d == 0 ? CLinearDupDlg::kLabel1A : CLinearDupDlg::kLabel2A)->text(), "d X:");
            EXPECT_EQ(dialog.Label(d == 0 ? CLinearDupDlg::kLabel1B : CLinearDupDlg::kLabel2B)->text(), "d Y:");
            // And back: the same geometry, up to the rounding of the units.
            dialog.ModeButton(d, 0)->setChecked(true);
            EXPECT_NEAR(dialog.GetValueA(d), Pt(c.distance), 2 * kReadBack);
            // The direction of the rounded offsets.
            EXPECT_NEAR(std::remainder(dialog.GetValueB(d) - Deg(c.angle), Deg(360)), 0, Deg(0.02));
            EXPECT_EQ(dialog.Label(d == 0 ? CLinearDupDlg::kLabel1B : CLinearDupDlg::kLabel2B)->text(), "Angle:");
        }
    }
}

TEST_F(DuplicationDialogs, CountsOutsideTheirRangeKeepTheDialogOpen)
{
    struct Case {
        QString count1;
        QString count2;
        bool accepted;
    };
    const Case cases[] = {{"4", "1", true}, {"0", "1", false}, {"10000", "1", false}, {"9999", "9999", true},
                          {"3", "-2", false}, {"x", "1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count1.toStdString() + " " + c.count2.toStdString());
        CLinearDupDlg dialog(&m_doc);
        dialog.CountEdit(0)->setText(c.count1);
        dialog.CountEdit(1)->setText(c.count2);
        m_boxes.clear();
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(m_boxes.empty(), c.accepted);
    }
}

TEST_F(DuplicationDialogs, CircularDefaultsTheCentreFieldsAndTheRingBound)
{
    CCircleDupDlg dialog(&m_doc);
    EXPECT_EQ(dialog.m_bRotateCopies, 1);
    EXPECT_EQ(dialog.m_nDistribute, 0);
    EXPECT_EQ(dialog.m_nBy, 0);
    EXPECT_EQ(dialog.m_nRings, 1);
    EXPECT_EQ(dialog.m_nCopies, 1);
    EXPECT_EQ(dialog.m_bNextClick, 1);
    // The full turn it starts with, left alone or passed through (the field
    // then shows it as 0), or typed again, is a full turn, not no angle.
    // (An arc of 0 would put every copy on the original.)
    EXPECT_EQ(dialog.ReadArcAngle(), Deg(360));
    dialog.Edit(CCircleDupDlg::kAngle)->OnKillFocus();
    EXPECT_EQ(dialog.ReadArcAngle(), Deg(360));
    dialog.Edit(CCircleDupDlg::kAngle)->setText("360");
    EXPECT_EQ(dialog.ReadArcAngle(), Deg(360));
    dialog.Edit(CCircleDupDlg::kAngle)->setText("90");
    EXPECT_EQ(dialog.ReadArcAngle(), Deg(90));
    dialog.Edit(CCircleDupDlg::kAngle)->setText("45.5");
    EXPECT_EQ(dialog.ReadArcAngle(), Deg(45.5));
    EXPECT_FALSE(dialog.Edit(CCircleDupDlg::kCenterX)->isEnabled());
    dialog.NextClickBox()->setChecked(false);
    EXPECT_TRUE(dialog.Edit(CCircleDupDlg::kCenterX)->isEnabled());
    EXPECT_TRUE(dialog.Edit(CCircleDupDlg::kCenterY)->isEnabled());

    // Rings times copies is held to what one run may make.
    struct Case {
        QString copies;
        QString rings;
        bool accepted;
    };
    const Case cases[] = {{"4", "2", true},    {"100", "99", true}, {"100", "100", false},
                          {"9999", "2", false}, {"1", "0", false},  {"1", "9999", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies.toStdString() + " " + c.rings.toStdString());
        CCircleDupDlg d(&m_doc);
        d.CountEdit(CCircleDupDlg::kCopies)->setText(c.copies);
        d.CountEdit(CCircleDupDlg::kRings)->setText(c.rings);
        m_boxes.clear();
        d.accept();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(d.m_nCopies, c.copies.toInt());
            EXPECT_EQ(d.m_nRings, c.rings.toInt());
        } else {
            EXPECT_EQ(m_boxes.size(), 1u);
        }
    }
}

// ---- the commands -----------------------------------------------------------------------------

class DuplicationCommands : public DuplicationDialogs {
public:
    CVQShape* AddRect(double l, double t, double r, double b)
    {
        auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
        const LongRect box{Pt(l), Pt(t), Pt(r), Pt(b)};
        for (int i = 0; i < 4; ++i)
            rect->SetShapePoint(i, box.GetCorner(i));
        rect->UpdateExtents();
        rect->SetDatumCode(CVQShape::kDatumDefault);
        m_doc.AddShape(rect);
        return rect;
    }
    QByteArray DocBytes()
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        m_doc.Serialize(ar);
        ar.Close();
        return file.Detach();
    }
    // The dialogs are answered by filling their fields and pressing OK, or
    // without a filling by Cancel.
    void Answer(const std::function<void(QDialog&)>& fill)
    {
        ModalDialogRunner previous = SetModalDialogRunner([fill](QDialog& d) {
            if (!fill)
                return int(QDialog::Rejected);
            fill(d);
            d.accept();
            return d.result();
        });
        if (!m_runnerSet)
            m_oldRunner = previous;
        m_runnerSet = true;
    }
    void TearDown() override
    {
        if (m_runnerSet)
            SetModalDialogRunner(m_oldRunner);
        DuplicationDialogs::TearDown();
    }
    bool m_runnerSet = false;
    void Run(UINT id) { m_view->OnCmdMsg(id, CCmdTarget::Code::Command, nullptr); }
    ModalDialogRunner m_oldRunner;
};

TEST_F(DuplicationCommands, LinearCopiesGoInFrontSelectedAndUndoTakesThemAway)
{
    CVQShape* back = AddRect(100, 100, 120, 110);
    CVQShape* front = AddRect(100, 200, 110, 230);
    m_view->Services().SelectShape(front, false, false);
    m_view->Services().SelectShape(back, true, false);
    const QByteArray before = DocBytes();
    Answer([](QDialog& d) {
        auto& dialog = dynamic_cast<CLinearDupDlg&>(d);
        // Four along x, one inch apart.
        dialog.CountEdit(0)->setText("4");
        dialog.Edit(CLinearDupDlg::kValue1A)->setText("1");
        dialog.Edit(CLinearDupDlg::kValue1B)->setText("0");
    });
    Run(kCmdLinearDuplication);
    // Three copies of each; the back object's copies first, so each
    // object's copies lie in front of it and the front object's in front of
    // all.
    ASSERT_EQ(Layer().m_shapes.GetSize(), 8);
    for (int k = 0; k < 3; ++k) {
        const LongRect frontCopy = Layer().m_shapes[2 - k]->m_extents;
        const LongRect backCopy = Layer().m_shapes[5 - k]->m_extents;
        EXPECT_EQ(frontCopy.left - front->m_extents.left, Pt(72 * (k + 1)));
        EXPECT_EQ(frontCopy.top, front->m_extents.top);
        EXPECT_EQ(backCopy.left - back->m_extents.left, Pt(72 * (k + 1)));
    }
    EXPECT_EQ(m_view->GetSelection().size(), 8u);
    ASSERT_EQ(m_view->UndoHistory().GetUndoPosition(), 1);
    EXPECT_EQ(m_view->UndoHistory().GetUndoItem(0).m_actionStringId, kUndoDuplicate);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(DuplicationCommands, CircularCopiesLieOnTheCircleTurnedByTheirAngle)
{
    struct Case {
        int copies;
        double angle;
        std::vector<double> expected;   // the copies' angles about the centre
    };
    const Case cases[] = {
        {4, 360, {90, 180, 270}},
        {4, 180, {60, 120, 180}},
    };
    // The centre typed: 4 inches across and down.
    const LongPoint centre = P(288, 288);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        RemoveAll();
        CVQShape* rect = AddRect(378, 283, 398, 293);   // centred 100 to the right
        m_view->Services().SelectShape(rect, false, false);
        Answer([&](QDialog& d) {
            auto& dialog = dynamic_cast<CCircleDupDlg&>(d);
            dialog.CountEdit(CCircleDupDlg::kCopies)->setText(QString::number(c.copies));
            dialog.Edit(CCircleDupDlg::kAngle)->setText(QString::number(c.angle));
            dialog.NextClickBox()->setChecked(false);
            dialog.Edit(CCircleDupDlg::kCenterX)->setText("4");
            dialog.Edit(CCircleDupDlg::kCenterY)->setText("4");
        });
        Run(kCmdCircularDuplication);
        ASSERT_EQ(Layer().m_shapes.GetSize(), int(c.expected.size()) + 1);
        for (size_t k = 0; k < c.expected.size(); ++k) {
            CVQShape* copy = Layer().m_shapes[int(c.expected.size() - 1 - k)];
            const LongPoint want = Polar(centre, 100, c.expected[k]);
            const LongPoint got = copy->GetExtentsCenter();
            EXPECT_NEAR(got.x, want.x, 0.05 * 65536) << k;
            EXPECT_NEAR(got.y, want.y, 0.05 * 65536) << k;
            // Rotate Copies: each copy turned by its angle.
            EXPECT_NEAR(std::remainder(copy->m_rotation - Deg(c.expected[k]), Deg(360)), 0, 2) << k;
        }
        EXPECT_EQ(m_view->UndoHistory().GetUndoItem(m_view->UndoHistory().GetUndoPosition() - 1).m_actionStringId, kUndoDuplicate);
    }
}

TEST_F(DuplicationCommands, ASecondRingLiesFartherOutAndTurnedByTheShift)
{
    CVQShape* rect = AddRect(390, 295, 410, 305);
    m_view->Services().SelectShape(rect, false, false);
    const LongPoint centre = P(300, 300);
    CircularDupParams p;
    p.rings = 2;
    p.copies = 4;
    p.radius = Pt(20);
    p.shift = Deg(45);
    m_view->Selecting().DuplicateSelectionCircular(p, centre, false, false);
    ASSERT_EQ(Layer().m_shapes.GetSize(), 8);
    // Front first: the last copy made is ring 1's fourth, at 45 + 270.
    for (int k = 0; k < 4; ++k) {
        const LongPoint want = Polar(centre, 120, 45 + 90 * k);
        const LongPoint got = Layer().m_shapes[3 - k]->GetExtentsCenter();
        EXPECT_NEAR(got.x, want.x, 0.05 * 65536) << k;
        EXPECT_NEAR(got.y, want.y, 0.05 * 65536) << k;
        // Not turned without Rotate Copies.
        EXPECT_EQ(Layer().m_shapes[3 - k]->m_rotation, 0);
    }
}

TEST_F(DuplicationCommands, ACopyWhosePointIsTheCentreStaysOnItOrMovesAlongItsAngle)
{
    // The object is centred on the centre: every copy turns about its own
    // middle; ring 0 stays exactly in place, ring 1 goes 20 along its angle.
    CVQShape* rect = AddRect(290, 295, 310, 305);
    m_view->Services().SelectShape(rect, false, false);
    const LongPoint centre = P(300, 300);
    CircularDupParams p;
    p.rings = 2;
    p.copies = 2;
    p.angle = Deg(180);
    p.proportional = false;
    p.radius = Pt(20);
    m_view->Selecting().DuplicateSelectionCircular(p, centre, false, false);
    ASSERT_EQ(Layer().m_shapes.GetSize(), 4);
    // Copies, front first: ring 1 at 180, ring 1 at 0, ring 0 at 180.
    EXPECT_EQ(Layer().m_shapes[2]->GetExtentsCenter(), centre);
    EXPECT_EQ(Layer().m_shapes[2]->m_extents, rect->m_extents);
    const LongPoint at0 = Layer().m_shapes[1]->GetExtentsCenter();
    const LongPoint at180 = Layer().m_shapes[0]->GetExtentsCenter();
    EXPECT_NEAR(at0.x, P(320, 300).x, 1);
    EXPECT_NEAR(at0.y, centre.y, 1);
    EXPECT_NEAR(at180.x, P(280, 300).x, 1);
    EXPECT_NEAR(at180.y, centre.y, 1);
}

TEST_F(DuplicationCommands, CountsOfOneMakeNothingAndCancelChangesNothing)
{
    CVQShape* rect = AddRect(100, 100, 120, 110);
    m_view->Services().SelectShape(rect, false, false);
    const QByteArray before = DocBytes();
    m_view->Selecting().DuplicateSelectionLinear(1, 1, P(10, 0), P(0, 10));
    CircularDupParams p;
    m_view->Selecting().DuplicateSelectionCircular(p, P(0, 0), false, true);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);

    Answer(nullptr);
    Run(kCmdLinearDuplication);
    Run(kCmdCircularDuplication);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
}

TEST_F(DuplicationCommands, TheCentreIsPickedWithTheNextClickAndEscEndsTheCommand)
{
    CVQShape* rect = AddRect(390, 295, 410, 305);
    m_view->Services().SelectShape(rect, false, false);
    Answer([](QDialog& d) {
        auto& dialog = dynamic_cast<CCircleDupDlg&>(d);
        dialog.CountEdit(CCircleDupDlg::kCopies)->setText("2");
    });
    // Esc: no copies, no undo step.
    const QByteArray before = DocBytes();
    MoveTo(300, 300);
    Key(VK_ESCAPE, true);
    Run(kCmdCircularDuplication);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    // A click at (300, 300): the copy lies opposite, 100 to the left.
    MoveTo(300, 300);
    PressAt(300, 300);
    Run(kCmdCircularDuplication);
    ASSERT_EQ(Layer().m_shapes.GetSize(), 2);
    const LongPoint got = Layer().m_shapes[0]->GetExtentsCenter();
    EXPECT_NEAR(got.x, P(200, 300).x, 0.05 * 65536);
    EXPECT_NEAR(got.y, P(200, 300).y, 0.05 * 65536);
}

}  // namespace
