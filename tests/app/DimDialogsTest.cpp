// The dimension format and standard dialogs with their rules, and the
// dimension palette's commands as the running program routes them: the
// defaults path (no undo step, the drawing not marked modified), Dimension
// Format on a selection (one undo step, same-type dimensions following),
// the end marks of dimensions, the Scale & Units dialog's Custom button,
// and the palette's states following the active view.

#include "AppTestSupport.h"

#include "app/CustomMiniDockFrameWnd.h"
#include "view/commands/ViewEditor.h"
#include "widgets/DimFormatDlgs.h"
#include "app/DimPalette.h"
#include "widgets/EndmarksWnd.h"
#include "app/MainFrame.h"
#include "widgets/NumberEdit.h"
#include "app/ScaleUnitsDlg.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQLineShape.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "render/Mapper.h"
#include "view/SolvaneView.h"
#include "view/AttributeOperations.h"
#include "view/SelectionOperations.h"
#include "undo/UndoHistory.h"
#include "support/ViewCommandRoute.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// Fixed-point coordinates carry 16 fractional bits, so whole units are multiplied by 65536:
// Pt(100, 200) holds 6553600 and 13107200.
LongPoint Pt(double x, double y)
{
    return LongPoint{Fixed(x * 65536), Fixed(y * 65536)};
}

// Types a number into a field and leaves it.
void Type(CNumberEdit* edit, const QString& text)
{
    edit->setText(text);
    // setText raises neither a focus loss nor editingFinished, so both are driven by hand.
    // OnKillFocus comes first, so that a slot on editingFinished reads the number as the field
    // left it after losing focus.
    edit->OnKillFocus();
    emit edit->editingFinished();
}

// ==== the dialogs on their own ================================================================

std::array<DimFormat, 3> Defaults(short metric)
{
    std::array<DimFormat, 3> formats;
    // The slot is also the dimension type: 0 linear, 1 radial, 2 angular. The dialog takes the
    // bare array pointer and relies on this order to find the format of a type.
    for (short i = 0; i < 3; ++i)
        formats[size_t(i)].Init(i, metric);
    return formats;
}

TEST(DimFormatDialog, TheTypeEnablesItsFields)
{
    std::array<DimFormat, 3> formats = Defaults(0);
    struct Case {
        int type;
        bool witness, textDisplay, leader, symbol;
        QString unit;
    };
    // A radial dimension has no witness lines to choose but does have a radius symbol. An angular
    // one keeps only the witness choice, and its tolerance unit is the degree sign instead of a
    // length unit from the string table.
    const Case cases[] = {
        {DimFormat::kLinear, true, true, true, false, LoadQString(666)},
        {DimFormat::kRadial, false, true, true, true, LoadQString(666)},
        {DimFormat::kAngular, true, false, false, false, QStringLiteral("°")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A fresh dialog for each type checks the state set up on opening, not the one reached by
        // switching types. The array must outlive the dialog, which writes to it on OK.
        CDimFormatDlg dialog(0, c.type, formats.data());
        EXPECT_EQ(dialog.m_pType->currentIndex(), c.type);
        EXPECT_EQ(dialog.m_pWitness->isEnabled(), c.witness);
        EXPECT_EQ(dialog.m_pTextDisplay->isEnabled(), c.textDisplay);
        EXPECT_EQ(dialog.m_pLeader->isEnabled(), c.leader);
        EXPECT_EQ(dialog.m_pRadiusSymbol->isEnabled(), c.symbol);
        EXPECT_EQ(dialog.m_pToleranceUnit1->text(), c.unit);
        // Lengths with metric 0 take four decimals and angles one.
        EXPECT_EQ(dialog.m_pTolerance1->GetPrecision(), c.type == DimFormat::kAngular ? 1 : 4);
        // Tolerance fields by the kind.
        EXPECT_FALSE(dialog.m_pTolerance1->isEnabled());
        // The formats start without a tolerance, so both the first field and its enabling are
        // tested from the off state. setCurrentIndex emits currentIndexChanged but not activated,
        // so the fields have to follow the former.
        dialog.m_pTolerance->setCurrentIndex(DimFormat::kToleranceOne);
        EXPECT_TRUE(dialog.m_pTolerance1->isEnabled());
        EXPECT_FALSE(dialog.m_pTolerance2->isEnabled());
        dialog.m_pTolerance->setCurrentIndex(DimFormat::kToleranceTwo);
        EXPECT_TRUE(dialog.m_pTolerance2->isEnabled());
    }
    // Millimetres name their unit.
    CDimFormatDlg metric(1, DimFormat::kLinear, formats.data());
    EXPECT_EQ(metric.m_pToleranceUnit1->text(), LoadQString(667));
}

TEST(DimFormatDialog, LeaderAndTextDisplayExcludeEachOther)
{
    std::array<DimFormat, 3> formats = Defaults(1);
    CDimFormatDlg dialog(1, DimFormat::kLinear, formats.data());
    // With metric 1 the text starts above the line. Without this starting point the change to
    // horizontal below would prove nothing.
    ASSERT_EQ(dialog.m_pTextDisplay->currentIndex(), DimFormat::kAbove);
    // A leader forces horizontal text, and in the other direction text below the line removes the
    // leader. The choice made last wins, and the other list gives way.
    dialog.m_pLeader->setCurrentIndex(DimFormat::kLeaderLeft);
    EXPECT_EQ(dialog.m_pTextDisplay->currentIndex(), DimFormat::kHorizontal);
    dialog.m_pTextDisplay->setCurrentIndex(DimFormat::kBelow);
    EXPECT_EQ(dialog.m_pLeader->currentIndex(), DimFormat::kNoLeader);
}

TEST(DimFormatDialog, RevertFollowsTheDefaultsOfTheShownTypeOnly)
{
    std::array<DimFormat, 3> formats = Defaults(0);
    CDimFormatDlg dialog(0, DimFormat::kLinear, formats.data());
    // A checked Revert box means that the shown type equals its defaults. It is disabled then
    // because there is nothing to revert; the first edit unchecks and enables it.
    EXPECT_TRUE(dialog.m_pRevert->isChecked());
    EXPECT_FALSE(dialog.m_pRevert->isEnabled());
    dialog.m_pFramed->setChecked(true);
    EXPECT_FALSE(dialog.m_pRevert->isChecked());
    EXPECT_TRUE(dialog.m_pRevert->isEnabled());
    // The radial copy changed too, then the linear one reverted.
    dialog.m_pType->setCurrentIndex(DimFormat::kRadial);
    // This edit goes into the dialog's radial copy. Switching back to linear must show the framed
    // mark again, so edits live in one copy for each type and survive a change of the type list.
    dialog.m_pCentered->setChecked(true);
    dialog.m_pType->setCurrentIndex(DimFormat::kLinear);
    EXPECT_TRUE(dialog.m_pFramed->isChecked());
    dialog.m_pRevert->setChecked(true);
    EXPECT_FALSE(dialog.m_pFramed->isChecked());
    EXPECT_TRUE(dialog.m_pRevert->isChecked());
    EXPECT_FALSE(dialog.m_pRevert->isEnabled());
    // Read from the radial copy, not from the fields, since the linear type is still shown. It
    // shows that the revert reached the linear copy alone.
    EXPECT_TRUE(dialog.GetCopy(DimFormat::kRadial).m_textCentered);
}

TEST(DimFormatDialog, OkStoresAllThreeAndCancelNone)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        std::array<DimFormat, 3> formats = Defaults(0);
        // A copy from before the dialog, to compare with after Cancel, because the dialog holds a
        // pointer to the array itself.
        const std::array<DimFormat, 3> before = formats;
        CDimFormatDlg dialog(0, DimFormat::kLinear, formats.data());
        dialog.m_pFramed->setChecked(true);
        // One edit is made for each type, with a type switch between them, so OK has to store the
        // two hidden types as well as the one on show.
        dialog.m_pType->setCurrentIndex(DimFormat::kRadial);
        dialog.m_pRadiusSymbol->setCurrentIndex(DimFormat::kSymbolTrailing);
        dialog.m_pType->setCurrentIndex(DimFormat::kAngular);
        dialog.m_pTolerance->setCurrentIndex(DimFormat::kToleranceOne);
        // Angles take one decimal.
        Type(dialog.m_pTolerance1, QStringLiteral("1.5"));
        if (ok)
            dialog.accept();
        else
            dialog.reject();
        EXPECT_EQ(formats[0].m_textFramed, ok);
        EXPECT_EQ(formats[1].m_radiusSymbol, ok ? short(DimFormat::kSymbolTrailing) : before[1].m_radiusSymbol);
        EXPECT_EQ(formats[2].m_toleranceKind, ok ? DimFormat::kToleranceOne : DimFormat::kNoTolerance);
        // After Cancel the value is 0.5, which Init gave the angular format. The typed 1.5 must
        // have stayed in the dialog's copy.
        EXPECT_DOUBLE_EQ(formats[2].m_tolerance1, ok ? 1.5 : 0.5);
        // Storing must leave every format in the slot of its own type, or later lookups by type
        // would find the wrong one.
        for (short i = 0; i < 3; ++i)
            EXPECT_EQ(formats[size_t(i)].m_dimensionType, i);
    }
}

TEST(EditDimFormatDialog, LimitsTurnRoundingOffAndOkReportsTheChanges)
{
    DimFormat format;
    format.Init(DimFormat::kLinear, 0);
    DimStandard standard;
    CEditDimFormatDlg dialog(&format, &standard, nullptr);
    EXPECT_EQ(dialog.m_pTypeName->text(), LoadQString(740));
    EXPECT_TRUE(dialog.m_pRoundOff->isEnabled());
    // Limits is the kind that disables rounding off. Going on to the two-value kind enables it
    // again, and that last choice is the one OK stores in the format below.
    dialog.m_pTolerance->setCurrentIndex(DimFormat::kToleranceLimits);
    EXPECT_FALSE(dialog.m_pRoundOff->isEnabled());
    dialog.m_pTolerance->setCurrentIndex(DimFormat::kToleranceTwo);
    EXPECT_TRUE(dialog.m_pRoundOff->isEnabled());
    dialog.m_pShowLabel->setChecked(true);
    dialog.m_pLabel->setText(QStringLiteral("A"));
    dialog.accept();
    // The mask keeps a separate bit for the dimension standard. Only format fields were edited, so
    // that bit stays clear while the mask as a whole is not zero.
    EXPECT_EQ(dialog.GetChangeMask() & DimFormat::kStandardChanged, 0);
    EXPECT_NE(dialog.GetChangeMask(), 0);
    EXPECT_TRUE(format.m_showLabel);
    EXPECT_EQ(format.m_label, "A");
    EXPECT_EQ(format.m_toleranceKind, DimFormat::kToleranceTwo);

    // An angular format never rounds.
    DimFormat angular;
    angular.Init(DimFormat::kAngular, 0);
    CEditDimFormatDlg angle(&angular, &standard, nullptr);
    EXPECT_FALSE(angle.m_pRoundOff->isEnabled());
    // Nothing changed: mask 0.
    angle.accept();
    // OK alone does not count as a change. The mask compares what was edited, so a caller can tell
    // an untouched dialog from an edited one even when both were accepted.
    EXPECT_EQ(angle.GetChangeMask(), 0);
}

TEST(DimStandardDialog, FieldsAreKeptInTheirRanges)
{
    struct Case {
        short metric;
        QString typed;
        double kept;
        int precision;
    };
    // Numbers past the upper end are pulled back to it: 150 becomes 100 with metric 1, and 7
    // becomes 4 with metric 0. Text that is no number becomes 0.
    const Case cases[] = {{1, QStringLiteral("150"), 100, 2}, {0, QStringLiteral("7"), 4, 4},
                          {1, QStringLiteral("abc"), 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        DimStandard standard;
        standard.Init(c.metric);
        CDimStandardDlg dialog(&standard);
        EXPECT_EQ(dialog.m_pName->text(), LoadQString(c.metric ? 190 : 189));
        EXPECT_EQ(dialog.m_pUnit->text(), LoadQString(c.metric ? 801 : 800));
        EXPECT_EQ(dialog.m_pLengths[0]->GetPrecision(), c.precision);
        // Length field 0 is the witness extension, as the stored value below shows; field 3, used
        // in other tests, is the leader length. Moving a field in the array breaks these tests.
        Type(dialog.m_pLengths[0], c.typed);
        EXPECT_DOUBLE_EQ(dialog.m_pLengths[0]->GetValue(), c.kept);
        Type(dialog.m_pToleranceTextScale, QStringLiteral("10"));
        // The text scale is held at its lower end too: a typed 10 comes back as 25.
        EXPECT_EQ(dialog.m_pToleranceTextScale->GetIntValue(), 25);
        dialog.accept();
        EXPECT_DOUBLE_EQ(standard.m_witnessExtension, c.kept);
        EXPECT_EQ(standard.m_toleranceTextScale, 25);
        EXPECT_EQ(standard.m_metric, c.metric);
    }
    // The form of an edited dimension shows one decimal of millimetres.
    DimStandard metric;
    metric.Init(1);
    CEditDimStandardDlg edit(&metric);
    EXPECT_EQ(edit.m_pLengths[0]->GetPrecision(), 1);
    // The form for an edited dimension has no Revert box, so code shared with the defaults form
    // must expect a null pointer here.
    EXPECT_EQ(edit.m_pRevert, nullptr);
}

TEST(DimStandardDialog, RevertShowsTheDefaultsAndUncheckingBringsTheValuesBack)
{
    DimStandard standard;
    // Differs from the default leader length, so the dialog opens with Revert unchecked and the
    // revert has a visible effect.
    standard.m_leaderLength = 0.5;
    const DimStandard before = standard;
    CDimStandardDlg dialog(&standard);
    EXPECT_FALSE(dialog.m_pRevert->isChecked());
    // Typed but not stored anywhere outside the dialog. Getting 0.2 back after unchecking Revert
    // shows that the dialog saves its current field values before showing the defaults, rather
    // than reading the standard again.
    Type(dialog.m_pLengths[1], QStringLiteral("0.2"));
    dialog.m_pRevert->setChecked(true);
    EXPECT_DOUBLE_EQ(dialog.m_pLengths[3]->GetValue(), DimStandard().m_leaderLength);
    dialog.m_pRevert->setChecked(false);
    EXPECT_DOUBLE_EQ(dialog.m_pLengths[3]->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(dialog.m_pLengths[1]->GetValue(), 0.2);
    dialog.reject();
    EXPECT_TRUE(standard == before);
}

// ==== the commands in the running program =====================================================

class DimCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = StartApp();
        ASSERT_TRUE(m_app);
        m_doc = m_app->NewDrawing();
        ASSERT_NE(m_doc, nullptr);
        m_view = m_app->GetMainFrame()->GetActiveDrawingView();
        ASSERT_NE(m_view, nullptr);
        // Takes the place of the modal loop, which would wait for a user. Every dialog run this
        // way is counted and handed to m_answer, whose return value becomes the dialog's result;
        // without an answer the dialog is rejected.
        m_previousRunner = SetModalDialogRunner([this](QDialog& d) {
            ++m_dialogs;
            return m_answer ? m_answer(d) : int(QDialog::Rejected);
        });
        m_previousBeep = SetMessageBeepHandler([this](UINT) { ++m_beeps; });
        // Cleared last, so that a modified mark seen in a test comes from what the test did and
        // not from the setup.
        m_doc->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        // Both handlers capture this fixture, so they are put back before it is destroyed; a later
        // dialog or beep would otherwise call into a dead object.
        SetModalDialogRunner(m_previousRunner);
        SetMessageBeepHandler(m_previousBeep);
    }

    CVQLineDim* AddLineDim(double x1, double x2, double y)
    {
        auto* dim = new CVQLineDim(m_doc->DefaultDimStandard(), m_doc->DefaultDimFormats()[0], 6, 6, CVQLineDim::kHorizontal, 0);
        dim->m_geometry.m_p0 = Pt(x1, y);
        dim->m_geometry.m_anchor2 = Pt(x2, y);
        // The location lies midway between the measured points and 30 units off their line: for
        // 100, 200 and y 100 it is (150, 70).
        dim->m_geometry.m_location = Pt((x1 + x2) / 2, y - 30);
        // Format and measured text are brought up to date before the shape enters the document.
        // The tests keep the returned pointer only to look at the shape and do not delete it.
        dim->ApplyDimFormat(m_view->Services().GetMapper());
        dim->UpdateMeasureText(*m_view);
        m_doc->AddShape(dim);
        return dim;
    }
    CVQRadialDim* AddRadialDim()
    {
        // Uses default format slot 1, the radial one, with a radius of 40 around (300, 300). The
        // last point is 60 from the centre, so it lies outside the circle.
        auto* dim = new CVQRadialDim(m_doc->DefaultDimStandard(), m_doc->DefaultDimFormats()[1], 6, 6, CVQRadialDim::kRadius,
                                     Pt(300, 300), Fixed(40 * 65536), Pt(360, 300));
        dim->ApplyDimFormat(m_view->Services().GetMapper());
        dim->UpdateMeasureText(*m_view);
        m_doc->AddShape(dim);
        return dim;
    }
    CVQLineShape* AddLine()
    {
        auto* line = new CVQLineShape(Pt(144, 72), Pt(288, 216), 0);
        line->UpdateExtents();
        m_doc->AddShape(line);
        return line;
    }
    void Select(const std::vector<CVQShape*>& shapes)
    {
        m_view->Selecting().ClearSelectionList();
        // The first shape is selected without extending and the following ones are added to it. An
        // empty list just clears the selection.
        bool extend = false;
        for (CVQShape* s : shapes) {
            m_view->Services().SelectShape(s, extend, false);
            extend = true;
        }
    }
    // Goes through the command router as the running program does. True means that the command was
    // handled, not that anything changed: it is also returned when the command only beeps.
    bool Run(UINT command) { return m_app->GetRouter().Execute(command); }

    // Declared before the application so that it is destroyed after it, members being destroyed in
    // reverse order.
    ScopedProfile m_profile;
    std::unique_ptr<CSolvaneApp> m_app;
    CSolvaneDoc* m_doc = nullptr;
    CSolvaneView* m_view = nullptr;
    ModalDialogRunner m_previousRunner;
    MessageBeepHandler m_previousBeep;
    std::function<int(QDialog&)> m_answer;
    int m_dialogs = 0;
    int m_beeps = 0;
};

TEST_F(DimCommands, DefaultsAreEditedWithoutUndoOrModifiedMark)
{
    struct Case {
        UINT tool;
        int type;
    };
    // With nothing selected, the current tool decides which type the dialog opens on; the arrow
    // tool, which draws no dimension, gives linear.
    const Case cases[] = {{kToolArrow, DimFormat::kLinear},
                          {kToolRadiusDimension, DimFormat::kRadial},
                          {kToolAngleDimension, DimFormat::kAngular}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SendCommand(*m_view, c.tool);
        int shownType = -1;
        m_answer = [&](QDialog& d) {
            auto* dialog = dynamic_cast<CDimFormatDlg*>(&d);
            EXPECT_NE(dialog, nullptr);
            // ASSERT macros return void and cannot be used in a lambda that returns int, so a
            // wrong dialog is reported by EXPECT and then rejected here.
            if (!dialog)
                return int(QDialog::Rejected);
            shownType = dialog->m_pType->currentIndex();
            // Toggled rather than set, so the default really changes whatever its earlier value
            // was.
            dialog->m_pFramed->setChecked(!dialog->m_pFramed->isChecked());
            dialog->accept();
            return dialog->result();
        };
        const bool framed = m_doc->DefaultDimFormats()[size_t(c.type)].m_textFramed;
        const int undo = m_view->UndoHistory().GetUndoCount();
        EXPECT_TRUE(Run(kCmdDimFormat));
        EXPECT_EQ(shownType, c.type);
        EXPECT_NE(m_doc->DefaultDimFormats()[size_t(c.type)].m_textFramed, framed);
        EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), undo);
        EXPECT_FALSE(m_doc->IsModified());
    }
}

TEST_F(DimCommands, FormatOnASelectionChangesTheSameTypeAndRecordsOneStep)
{
    CVQLineDim* first = AddLineDim(100, 200, 100);
    CVQRadialDim* radial = AddRadialDim();
    CVQLineDim* second = AddLineDim(100, 300, 200);
    Select({first, radial, second});
    const DimFormat radialBefore = radial->m_format;
    m_answer = [](QDialog& d) {
        // The cast to a reference throws if another dialog appears, so the test cannot pass by
        // answering the defaults dialog.
        auto& dialog = dynamic_cast<CEditDimFormatDlg&>(d);
        dialog.m_pFramed->setChecked(true);
        dialog.m_pTolerance->setCurrentIndex(DimFormat::kToleranceOne);
        dialog.accept();
        return dialog.result();
    };
    const int undo = m_view->UndoHistory().GetUndoCount();
    EXPECT_TRUE(Run(kCmdDimFormat));
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_TRUE(first->m_format.m_textFramed);
    EXPECT_TRUE(second->m_format.m_textFramed);
    EXPECT_EQ(second->m_format.m_toleranceKind, DimFormat::kToleranceOne);
    EXPECT_EQ(radial->m_format.m_textFramed, radialBefore.m_textFramed);
    EXPECT_EQ(radial->m_format.m_toleranceKind, radialBefore.m_toleranceKind);
    // The new tolerance shows in the texts.
    CString value, t1, t2;
    second->GetDimStr()->GetTexts(value, t1, t2);
    EXPECT_FALSE(t1.empty());
    // An ASSERT because the next line reads the item at index undo, which exists only if exactly
    // one step was added.
    ASSERT_EQ(m_view->UndoHistory().GetUndoCount(), undo + 1);
    EXPECT_EQ(m_view->UndoHistory().GetUndoItem(undo).m_actionStringId, kUndoDimensionFormat);
    EXPECT_TRUE(m_doc->IsModified());

    // Cancel, and OK without a change: no step.
    for (const bool ok : {false, true}) {
        // The second round accepts the dialog without an edit, which must count the same as
        // Cancel. The count stays at one step, and no half-open step may be left pending.
        m_answer = [ok](QDialog& d) {
            if (!ok)
                return int(QDialog::Rejected);
            d.accept();
            return d.result();
        };
        EXPECT_TRUE(Run(kCmdDimFormat));
        EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), undo + 1);
        EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    }
}

TEST_F(DimCommands, AChangedStandardAloneIsCopiedToTheSameType)
{
    CVQLineDim* first = AddLineDim(100, 200, 100);
    CVQLineDim* second = AddLineDim(100, 300, 200);
    Select({first, second});
    m_answer = [](QDialog& d) {
        // The same answer serves two nested dialogs. OnStandards opens the standard form through
        // the same runner while the format dialog is still being answered, which is why two
        // dialogs are counted. The inner form is tested for first, as the cast further down would
        // throw on it.
        if (auto* standard = dynamic_cast<CEditDimStandardDlg*>(&d)) {
            Type(standard->m_pLengths[3], QStringLiteral("0.5"));
            standard->accept();
            return standard->result();
        }
        auto& dialog = dynamic_cast<CEditDimFormatDlg&>(d);
        dialog.OnStandards();
        dialog.accept();
        return dialog.result();
    };
    EXPECT_TRUE(Run(kCmdDimFormat));
    EXPECT_EQ(m_dialogs, 2);
    // No format field was edited, so this fails if the command looks only at format changes before
    // copying to the other dimensions.
    EXPECT_DOUBLE_EQ(first->m_standard.m_leaderLength, 0.5);
    EXPECT_DOUBLE_EQ(second->m_standard.m_leaderLength, 0.5);
}

TEST_F(DimCommands, FormatWithOnlyOtherOrLockedObjectsBeeps)
{
    CVQLineDim* locked = AddLineDim(100, 200, 100);
    locked->m_locked = true;
    CVQLineShape* line = AddLine();
    // A locked dimension and a plain line are each selected alone. Either way no dimension can be
    // changed, and the command must beep instead of falling back to editing the defaults.
    for (CVQShape* only : std::vector<CVQShape*>{locked, line}) {
        Select({only});
        const int beeps = m_beeps;
        EXPECT_TRUE(Run(kCmdDimFormat));
        EXPECT_EQ(m_beeps, beeps + 1);
        EXPECT_EQ(m_dialogs, 0);
    }
}

TEST_F(DimCommands, EndMarksGoToTheSelectedDimensionsOrTheDrawing)
{
    CVQLineDim* a = AddLineDim(100, 200, 100);
    CVQLineDim* b = AddLineDim(100, 300, 200);
    CVQLineShape* line = AddLine();
    const PenModel linePen = line->m_pen;
    const auto drawingMarks = m_doc->DefaultDimEndMarks();
    Select({a, line, b});
    // Style 4, the middle column: both marks of both dimensions.
    m_view->Attributes().ApplyDimEndmarkChoice(4 * 3 + 1);
    for (CVQLineDim* d : {a, b}) {
        EXPECT_EQ(d->m_startMark, 4);
        EXPECT_EQ(d->m_endMark, 4);
    }
    // The line was selected between the two dimensions, yet its pen must stay as it was, and so
    // must the drawing's default marks.
    EXPECT_TRUE(line->m_pen == linePen);
    EXPECT_EQ(m_doc->DefaultDimEndMarks(), drawingMarks);
    EXPECT_EQ(m_view->UndoHistory().GetUndoItem(m_view->UndoHistory().GetUndoCount() - 1).m_actionStringId, kUndoEndmark);

    // Only locked dimensions: the drawing's marks (end column).
    a->m_locked = true;
    Select({a});
    // The value 8 splits into style 2 and column 2, the end mark alone. With no unlocked dimension
    // selected it goes to the drawing's defaults: entry 1 becomes 2, entry 0 stays, and the locked
    // dimension keeps its 4.
    m_view->Attributes().ApplyDimEndmarkChoice(2 * 3 + 2);
    EXPECT_EQ(a->m_endMark, 4);
    EXPECT_EQ(m_doc->DefaultDimEndMarks()[0], drawingMarks[0]);
    EXPECT_EQ(m_doc->DefaultDimEndMarks()[1], 2);

    // A cancelled menu: nothing at all.
    m_doc->SetModifiedFlag(false);
    // Counted anew, and the modified mark cleared, because the choices above have already changed
    // the drawing.
    const int undo = m_view->UndoHistory().GetUndoCount();
    m_view->Attributes().ApplyDimEndmarkChoice(-1);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), undo);
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(DimCommands, ScaleAndUnitsCustomOpensTheStandard)
{
    CScaleUnitsDlg dialog(*m_doc, false);
    m_answer = [](QDialog& d) {
        auto& standard = dynamic_cast<CDimStandardDlg&>(d);
        Type(standard.m_pLengths[0], QStringLiteral("0.5"));
        standard.accept();
        return standard.result();
    };
    // Clicking a disabled button does nothing, so the test stops here rather than failing later
    // with a misleading count.
    ASSERT_TRUE(dialog.m_pCustomStandard->isEnabled());
    // click runs the connected slot before it returns, so the standard dialog has been answered by
    // the next line. The Scale & Units dialog itself is not run modally, hence the count of one.
    dialog.m_pCustomStandard->click();
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_DOUBLE_EQ(dialog.GetStandard().m_witnessExtension, 0.5);
    EXPECT_EQ(dialog.m_pStatus->text(), LoadQString(491));
}

TEST_F(DimCommands, ThePaletteFollowsTheActiveView)
{
    CDimPalette* palette = m_app->GetMainFrame()->GetDimPalette();
    ASSERT_NE(palette, nullptr);
    Run(kCmdDimensionPalette);
    ASSERT_TRUE(m_app->GetMainFrame()->GetDimPaletteFrame()->isVisible());
    // Brings the buttons up to date at once instead of waiting for the program to do it.
    palette->UpdateControls();
    // Every tool is offered; the current one shows pressed.
    for (int i = 0; i < CDimPalette::kToolCount; ++i)
        EXPECT_TRUE(palette->GetToolButton(i)->isEnabled()) << i;
    palette->GetToolButton(5)->click();
    EXPECT_EQ(m_view->CurrentTool(), kToolRadiusDimension);
    EXPECT_TRUE(palette->GetToolButton(5)->isChecked());
    EXPECT_FALSE(palette->GetToolButton(0)->isChecked());
    EXPECT_TRUE(palette->GetFormatButton()->isEnabled());

    // The list sets the view's mode, and follows it.
    palette->GetChainList()->setCurrentIndex(2);
    // setCurrentIndex from code does not emit activated, so the handler for a user's choice is
    // called directly.
    palette->OnChainListChosen(2);
    EXPECT_EQ(m_view->Editor().DimChainType(), 2);
    // The other direction: the mode changes in the view, and the list takes it over at the next
    // UpdateControls.
    m_view->OnDimChainTypeSelected(1);
    palette->UpdateControls();
    EXPECT_EQ(palette->GetChainList()->currentIndex(), 1);

    // The preview shows the drawing's marks, whatever is selected.
    m_doc->SetDefaultDimEndMarks({3, 5});
    CVQLineDim* dim = AddLineDim(100, 200, 100);
    // A mark unlike the drawing's 3 and 5, so a preview that followed the selected dimension would
    // show 9 and fail.
    dim->m_startMark = 9;
    Select({dim});
    palette->UpdateControls();
    EXPECT_EQ(palette->GetPreview()->GetStartStyle(), 3);
    EXPECT_EQ(palette->GetPreview()->GetEndStyle(), 5);
    Select({});
    palette->UpdateControls();
    EXPECT_EQ(palette->GetPreview()->GetStartStyle(), 3);
    // The format button stays enabled with nothing selected, because the command then edits the
    // drawing's defaults.
    EXPECT_TRUE(palette->GetFormatButton()->isEnabled());
}

// The chain list is wide enough for its longest choice, and the frame's
// fold box hides the three controls and shows them again, the frame
// fitting itself each time.
TEST_F(DimCommands, TheFoldBoxFoldsThePalettesControls)
{
    CDimPalette* palette = m_app->GetMainFrame()->GetDimPalette();
    CCustomMiniDockFrameWnd* frame = m_app->GetMainFrame()->GetDimPaletteFrame();
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(frame, nullptr);
    Run(kCmdDimensionPalette);
    ASSERT_TRUE(frame->isVisible());

    QComboBox* list = palette->GetChainList();
    int longest = 0;
    for (int i = 0; i < list->count(); ++i)
        longest = std::max(longest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(list);
    // The edit field is the part of the box left for text once the frame and arrow are taken off,
    // so the longest entry is compared with this width and not with that of the whole list.
    const QRect text = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    EXPECT_GE(text.width(), longest);
    EXPECT_GE(list->width(), list->sizeHint().width());

    ASSERT_TRUE(frame->HasMaximizeBox());
    const int unfolded = frame->height();
    ASSERT_TRUE(palette->ArePopupControlsShown());
    // The box stands beside the close cross, wherever the frame's width puts it.
    auto inBox = [frame] {
        // Asked for at every click, since folding may change the frame's width and move the box.
        const RECT box = frame->GetMaximizeBoxRect();
        return QPoint((box.left + box.right) / 2, 10);
    };
    QTest::mouseClick(frame, Qt::LeftButton, {}, inBox());
    EXPECT_FALSE(palette->ArePopupControlsShown());
    // Note the sense of the flag: IsExpanded is true while the controls are folded away and false
    // once they are shown again.
    EXPECT_TRUE(frame->IsExpanded());
    EXPECT_LT(frame->height(), unfolded);
    EXPECT_FALSE(palette->GetChainList()->isVisible());
    // The close cross still hides the palette; the box did not.
    EXPECT_TRUE(frame->isVisible());
    QTest::mouseClick(frame, Qt::LeftButton, {}, inBox());
    EXPECT_TRUE(palette->ArePopupControlsShown());
    EXPECT_FALSE(frame->IsExpanded());
    // Unfolding must give back exactly the first height, so that repeated folding does not make
    // the frame grow or shrink.
    EXPECT_EQ(frame->height(), unfolded);
    EXPECT_TRUE(palette->GetChainList()->isVisible());
}

}  // namespace
