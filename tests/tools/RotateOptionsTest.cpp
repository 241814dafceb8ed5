// Rotate Options: the fields its dialog shows in each angle format, the
// angle it reads back (whatever size was typed), and the rotation the view
// makes of it: the typed angle is one object's new rotation or several
// objects' turn, clockwise negates it, the pivot may be picked, and a
// refused turn puts the drawing back with message 6118.

#include "ToolTestSupport.h"

#include "widgets/NumberEdit.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/LinkVertex.h"
#include "model/VQRectangle.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "tools/RotateOptionsDlg.h"
#include "undo/UndoHistory.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include <functional>

namespace {

constexpr Fixed Deg(double d)
{
    return Fixed(d * 65536.0);
}

class RotateOptions : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        m_oldBox = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_oldBox);
        if (m_runnerSet)
            SetModalDialogRunner(m_oldRunner);
        ToolFixture::TearDown();
    }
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
    void Answer(const std::function<void(CRotateOptionsDlg&)>& fill)
    {
        ModalDialogRunner previous = SetModalDialogRunner([fill](QDialog& d) {
            auto& dialog = dynamic_cast<CRotateOptionsDlg&>(d);
            fill(dialog);
            dialog.accept();
            return dialog.result();
        });
        if (!m_runnerSet)
            m_oldRunner = previous;
        m_runnerSet = true;
    }
    void Run(UINT id) { m_view->OnCmdMsg(id, CCmdTarget::Code::Command, nullptr); }

    std::vector<QString> m_boxes;
    MessageBoxHandler m_oldBox;
    ModalDialogRunner m_oldRunner;
    bool m_runnerSet = false;
};

TEST_F(RotateOptions, TheAngleFormatChoosesTheFieldsAndTheirValues)
{
    struct Case {
        int format;
        bool minutes;
        bool seconds;
        QString degreesText;
    };
    // 30 degrees 15 minutes 36 seconds.
    const Fixed angle = DMSToFixedAngle(30, 15, 36);
    const Case cases[] = {
        {0, false, false, "30.3"},   // decimal degrees at the drawing's precision 1
        {1, true, false, "30"},      // degrees and minutes
        {2, true, true, "30"},       // degrees, minutes and seconds
        {-400, false, false, "33.6"},   // grads: 400 to the turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        AngleSnapList snap = m_doc.AngleSnap();
        snap.SetAngleFormat(c.format);
        m_doc.SetAngleSnap(snap);
        m_doc.SetAnglePrecision(1);
        CRotateOptionsDlg dialog(angle, &m_doc);
        EXPECT_EQ(dialog.Edit(CRotateOptionsDlg::kMinutesEdit)->isHidden(), !c.minutes);
        EXPECT_EQ(dialog.Sign(CRotateOptionsDlg::kMinutesSign)->isHidden(), !c.minutes);
        EXPECT_EQ(dialog.Edit(CRotateOptionsDlg::kSecondsEdit)->isHidden(), !c.seconds);
        EXPECT_EQ(dialog.Sign(CRotateOptionsDlg::kSecondsSign)->isHidden(), !c.seconds);
        EXPECT_EQ(dialog.Edit(CRotateOptionsDlg::kDegreesEdit)->text(), c.degreesText);
        if (c.minutes) {
            EXPECT_EQ(dialog.Edit(CRotateOptionsDlg::kMinutesEdit)->GetIntValue(), 15);
        }
        if (c.seconds) {
            EXPECT_EQ(dialog.Edit(CRotateOptionsDlg::kSecondsEdit)->GetIntValue(), 36);
        }
        // OK without a change gives the angle back, to the shown precision.
        dialog.accept();
        const Fixed shown = c.format == 1 ? DMSToFixedAngle(30, 15, 0) : angle;
        EXPECT_NEAR(dialog.m_angle, shown, c.format > 0 ? 1 : 0.06 * 65536);
        EXPECT_EQ(dialog.m_bClockwise, 0);
        EXPECT_EQ(dialog.m_nRotateAbout, 0);
    }
}

TEST_F(RotateOptions, AnyTypedAngleBecomesATurnWithinOneCircle)
{
    struct Case {
        int format;
        QString degrees;
        QString minutes;
        double expected;   // degrees, 0 .. 360
    };
    const Case cases[] = {
        {0, "45", "", 45},
        {0, "-90", "", 270},
        {0, "32768", "", 32768 % 360},      // 32768 x 65536 overflows 32 bits
        {0, "1e30", "", -1},                // only its remainder counts
        {0, "720.5", "", 0.5},
        {1, "40000", "0", 40000 % 360},     // beyond a 16-bit degree count
        {1, "10", "75", 10.25},             // minutes past 60 keep their remainder
        {-400, "100", "", 90},              // grads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees.toStdString());
        AngleSnapList snap = m_doc.AngleSnap();
        snap.SetAngleFormat(c.format);
        m_doc.SetAngleSnap(snap);
        CRotateOptionsDlg dialog(0, &m_doc);
        dialog.Edit(CRotateOptionsDlg::kDegreesEdit)->setText(c.degrees);
        dialog.Edit(CRotateOptionsDlg::kMinutesEdit)->setText(c.minutes);
        dialog.accept();
        EXPECT_GE(dialog.m_angle, 0);
        EXPECT_LT(dialog.m_angle, Deg(360));
        if (c.expected >= 0) {
            EXPECT_NEAR(dialog.m_angle, Deg(c.expected), 2);
        }
    }
}

TEST_F(RotateOptions, OneObjectTakesTheTypedRotationSeveralTurnByIt)
{
    AngleSnapList snap = m_doc.AngleSnap();
    snap.SetAngleFormat(0);
    m_doc.SetAngleSnap(snap);
    CVQShape* a = AddRect(100, 100, 140, 120);
    CVQShape* b = AddRect(300, 100, 340, 120);
    a->Rotate(Deg(10), CVQShape::kPivotCenter, LongPoint{0, 0});
    b->Rotate(Deg(10), CVQShape::kPivotCenter, LongPoint{0, 0});
    struct Case {
        bool both;
        bool clockwise;
        double typed;
        double rotationAfter;
    };
    const Case cases[] = {
        {false, false, 30, 30},   // already at 10: turned by 20
        {true, false, 30, 40},    // each turned by 30
        {false, true, 30, 330},   // clockwise: -30
        {true, true, 30, 340},
    };
    // Undo puts back new objects in the old ones' places: each case takes
    // them by their place on the layer.
    auto placeOf = [&](const CVQShape* shape) {
        for (int i = 0; i < Layer().m_shapes.GetSize(); ++i)
            if (Layer().m_shapes[i] == shape)
                return i;
        return -1;
    };
    const int placeA = placeOf(a);
    const int placeB = placeOf(b);
    ASSERT_GE(placeA, 0);
    ASSERT_GE(placeB, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.both) * 10 + int(c.clockwise));
        a = Layer().m_shapes[placeA];
        b = Layer().m_shapes[placeB];
        m_view->Services().SelectShape(a, false, false);
        if (c.both)
            m_view->Services().SelectShape(b, true, false);
        const QByteArray before = DocBytes();
        int shownDegrees = -1;
        Answer([&](CRotateOptionsDlg& d) {
            shownDegrees = int(d.Edit(CRotateOptionsDlg::kDegreesEdit)->GetValue() + 0.5);
            d.Edit(CRotateOptionsDlg::kDegreesEdit)->setText(QString::number(c.typed));
            d.ClockwiseBox()->setChecked(c.clockwise);
        });
        Run(kCmdRotateOptions);
        // The dialog starts with the one object's rotation, else 0.
        EXPECT_EQ(shownDegrees, c.both ? 0 : 10);
        EXPECT_NEAR(a->m_rotation, Deg(c.rotationAfter), 2);
        if (c.both) {
            EXPECT_NEAR(b->m_rotation, Deg(c.rotationAfter), 2);
        }
        EXPECT_EQ(m_view->UndoHistory().GetUndoItem(m_view->UndoHistory().GetUndoPosition() - 1).m_actionStringId, kUndoRotate);
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
    }
}

TEST_F(RotateOptions, APickedPivotAndARefusedTurn)
{
    AngleSnapList snap = m_doc.AngleSnap();
    snap.SetAngleFormat(0);
    m_doc.SetAngleSnap(snap);
    CVQShape* rect = AddRect(200, 290, 220, 310);
    m_view->Services().SelectShape(rect, false, false);
    Answer([](CRotateOptionsDlg& d) {
        d.Edit(CRotateOptionsDlg::kDegreesEdit)->setText("90");
        d.AboutButton(CRotateOptionsDlg::kAboutPoint)->setChecked(true);
    });
    // Esc while picking: nothing.
    const QByteArray before = DocBytes();
    MoveTo(300, 300);
    Key(VK_ESCAPE, true);
    Run(kCmdRotateOptions);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    // A click at (300, 300): a quarter turn counterclockwise on the screen
    // about it takes the middle (210, 300) down to (300, 390).
    MoveTo(300, 300);
    PressAt(300, 300);
    Run(kCmdRotateOptions);
    const LongPoint middle = rect->GetExtentsCenter();
    EXPECT_NEAR(middle.x, P(300, 390).x, 2);
    EXPECT_NEAR(middle.y, P(300, 390).y, 2);

    // Tied to a locked object: the drawing as before and message 6118.
    CVQShape* locked = AddRect(500, 500, 520, 520);
    locked->m_locked = 1;
    const std::int32_t key = ++Layer().m_lastLinkKey;
    Layer().m_links.AddTail(new CLinkVertex(key, rect, 0));
    Layer().m_links.AddTail(new CLinkVertex(key, locked, 0));
    Answer([](CRotateOptionsDlg& d) { d.Edit(CRotateOptionsDlg::kDegreesEdit)->setText("45"); });
    const QByteArray tied = DocBytes();
    const int steps = m_view->UndoHistory().GetUndoPosition();
    Run(kCmdRotateOptions);
    EXPECT_EQ(DocBytes(), tied);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], LoadQString(kMsgTiedToLocked));
}

}  // namespace
