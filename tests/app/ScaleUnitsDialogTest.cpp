// Document Scale & Units: what switching units does to the lists and the
// standard, how typed ratios are found or made custom, the range checks of
// OK, and what OK hands to the drawing.

#include "AppTestSupport.h"

#include "app/ScaleUnitsDlg.h"
#include "document/Layer.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// These tests build the dialog on a fresh drawing, fill its widgets and call its handlers
// directly, without showing it. Switching units, applying a ratio or choosing an angle format is
// checked on the dialog, and accept() is the step after which the drawing is checked for new
// values. A refused accept() must leave one message and the drawing's unit code and angle format
// as they were.
class ScaleUnits : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_doc.OnNewDocument(nullptr)); }
    // A metric drawing at 1 : 100.
    void MakeMetric100()
    {
        DimStandard metric;
        metric.Init(1);
        ScaleUnitsSettings s;
        s.unitCode = 1;
        // The settings hold a pointer to the local standard, which stays alive until the call
        // below has returned.
        s.standard = &metric;
        int index = 0;
        ASSERT_TRUE(FindScaleIndex(index, 1, ScalePair{1, 100}));
        s.defaultScale = index;
        ASSERT_TRUE(m_doc.ApplyScaleAndUnits(s));
        // The layer has a scale index of its own, set here to the same value as the drawing's
        // default.
        m_doc.GetLayer(0)->m_scaleIndex = index;
    }

    MessageRecorder m_messages;
    CSolvaneDoc m_doc;
};

TEST_F(ScaleUnits, OpensOnTheDrawingsValues)
{
    const bool english = m_doc.EnglishUnits() != 0;
    CScaleUnitsDlg dialog(m_doc, false);
    EXPECT_EQ(dialog.m_pEnglish->isChecked(), english);
    EXPECT_EQ(dialog.m_pMetric->isChecked(), !english);
    EXPECT_EQ(dialog.m_pUnits->count(), english ? 5 : 4);
    // The low byte of the unit code is the position in the units list. For example, 0x404 % 256 is
    // 4, the last of the five English entries, and metric code 1 is the second of four.
    EXPECT_EQ(dialog.m_pUnits->currentIndex(), m_doc.UnitCode() % 256);
    EXPECT_EQ(dialog.m_pScales->currentText(), LoadQString(ScaleNameId(english, m_doc.DefaultLayerScale())));
    EXPECT_EQ(dialog.m_pSystemName->text(), english ? QStringLiteral("ANSI") : QStringLiteral("Metric"));
    EXPECT_EQ(dialog.m_pStatus->text(), QStringLiteral("Standard"));
    // isHidden() reports an explicit hide even though the dialog is never shown; isVisible() would
    // be false for every widget here.
    EXPECT_EQ(dialog.m_pHideMetric->isHidden(), english);
}

TEST_F(ScaleUnits, MetricToEnglishResetsTheStandardAndKeepsAMatchingScale)
{
    MakeMetric100();
    DimStandard standard = m_doc.DefaultDimStandard();
    // One changed field is enough for the status to read Custom instead of Standard.
    standard.m_leaderLength += 1;   // a customised standard
    m_doc.SetDefaultDimStandard(standard);
    CScaleUnitsDlg dialog(m_doc, false);
    EXPECT_EQ(dialog.m_pStatus->text(), QStringLiteral("Custom"));
    EXPECT_FALSE(dialog.m_pHideMetric->isHidden());
    dialog.OnEnglish();
    EXPECT_EQ(dialog.GetUnitCode(), 0x404);
    EXPECT_EQ(dialog.m_pUnits->currentText(), QStringLiteral("Fractional Feet & Inches"));
    EXPECT_TRUE(dialog.m_pPlaces->isHidden());
    EXPECT_TRUE(dialog.m_pHideMetric->isHidden());
    EXPECT_EQ(dialog.m_pStatus->text(), QStringLiteral("Standard"));
    EXPECT_EQ(dialog.m_pSystemName->text(), QStringLiteral("ANSI"));
    int expected = 0;
    // The expected index comes from the same lookup under the new unit code: 1 : 100 is kept if
    // the English scales have it, otherwise the English default is taken.
    const bool found = FindScaleIndex(expected, 0x404, ScalePair{1, 100});
    if (!found)
        expected = DefaultScaleIndex(true);
    EXPECT_EQ(dialog.GetScaleIndex(), expected);
}

TEST_F(ScaleUnits, TypedRatiosAreReducedAndFoundOrMadeCustom)
{
    MakeMetric100();
    CScaleUnitsDlg dialog(m_doc, false);
    // 2 : 200 has the common divisor 2 and reduces to 1 : 100, which is a listed scale, so the
    // dialog selects that entry rather than a custom one.
    dialog.m_pFirst->setText(QStringLiteral("2"));
    dialog.m_pSecond->setText(QStringLiteral("200"));
    dialog.OnApply();
    EXPECT_EQ(dialog.m_pScales->currentText(), QStringLiteral("1 : 100"));
    EXPECT_NE(dialog.GetScaleIndex(), kCustomScale);

    // 1 : 3 is already in lowest terms and matches no listed scale, so the index becomes
    // kCustomScale and the list shows the ratio marked as custom.
    dialog.m_pFirst->setText(QStringLiteral("1"));
    dialog.m_pSecond->setText(QStringLiteral("3"));
    dialog.OnApply();
    EXPECT_EQ(dialog.GetScaleIndex(), kCustomScale);
    EXPECT_EQ(dialog.m_pScales->currentText(), QStringLiteral("1 : 3 (custom)"));
}

TEST_F(ScaleUnits, UserDefinedAnglesAndTheRangeChecks)
{
    CScaleUnitsDlg dialog(m_doc, false);
    // Format -1 selects user-defined angles, which brings up the units-to-circle field, here
    // starting at 16.
    dialog.OnAngleFormat(-1);
    EXPECT_EQ(dialog.m_pUnitsToCircle->text(), QStringLiteral("16"));
    EXPECT_FALSE(dialog.m_pUnitsToCircle->isHidden());
    const int unitCode = m_doc.UnitCode();
    const int angleFormat = m_doc.GetAngleFormat();

    struct Case {
        const char* first;
        const char* second;
        const char* units;
    };
    // Each row has a single bad field: units 0, first number 0, second number 70000, a first
    // number that is not a number, and units 30001. All three fields are rewritten on every pass
    // because the same dialog is reused.
    for (const Case& c : {Case{"1", "1", "0"}, Case{"0", "1", "16"}, Case{"1", "70000", "16"}, Case{"x", "1", "16"},
                          Case{"1", "1", "30001"}}) {
        // Clearing the recorder makes the count of one below apply to this attempt alone.
        m_messages.texts.clear();
        dialog.m_pFirst->setText(QString::fromLatin1(c.first));
        dialog.m_pSecond->setText(QString::fromLatin1(c.second));
        dialog.m_pUnitsToCircle->setText(QString::fromLatin1(c.units));
        dialog.accept();
        // A QDialog's result stays 0 until it is accepted, so 0 here means that OK was refused.
        EXPECT_EQ(dialog.result(), 0) << c.first << " " << c.second << " " << c.units;
        // This must stop the test on failure, since the next check reads element 0.
        ASSERT_EQ(m_messages.texts.size(), 1u) << c.first << " " << c.second << " " << c.units;
        EXPECT_TRUE(m_messages.texts[0].startsWith(QStringLiteral("Please enter an integer")));
        EXPECT_EQ(m_doc.UnitCode(), unitCode);
        EXPECT_EQ(m_doc.GetAngleFormat(), angleFormat);
    }
}

TEST_F(ScaleUnits, OkHandsEverythingToTheDrawing)
{
    CScaleUnitsDlg dialog(m_doc, false);
    dialog.OnMetric();
    dialog.m_pUnits->setCurrentIndex(0);
    dialog.OnUnitChosen(0);   // millimetres
    // Entry 3 of the places list becomes a length precision of 3 in the drawing.
    dialog.m_pPlaces->setCurrentIndex(3);
    dialog.OnAngleFormat(-1);
    dialog.m_pUnitsToCircle->setText(QStringLiteral("400"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(m_doc.UnitCode(), 0);
    EXPECT_EQ(m_doc.EnglishUnits(), 0);
    EXPECT_EQ(m_doc.LengthPrecision(), 3);
    // A user-defined angle format is stored as the negated number of units to the circle, so the
    // typed 400 arrives as -400.
    EXPECT_EQ(m_doc.GetAngleFormat(), -400);
    EXPECT_EQ(m_doc.Resolution(), 28);
}

TEST_F(ScaleUnits, ARatioTypedWithoutApplyIsTheOneConfirmed)
{
    CScaleUnitsDlg dialog(m_doc, false);
    dialog.m_pFirst->setText(QStringLiteral("1"));
    dialog.m_pSecond->setText(QStringLiteral("3"));
    // OnApply() is not called first, so accept() itself has to read the typed numbers. As 1 : 3 is
    // not a listed scale, the drawing receives kCustomScale together with the numerator and
    // denominator.
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(m_doc.DefaultLayerScale(), kCustomScale);
    EXPECT_EQ(m_doc.CustomScaleNumerator(), 1);
    EXPECT_EQ(m_doc.CustomScaleDenominator(), 3);
}

TEST_F(ScaleUnits, ImportModeOffersAutomaticLast)
{
    CScaleUnitsDlg dialog(m_doc, true);
    EXPECT_EQ(dialog.m_pScales->currentIndex(), dialog.m_pScales->count() - 1);
    EXPECT_EQ(dialog.m_pScales->currentText(), QStringLiteral("Automatic"));
    // Automatic stands for no particular ratio, so both number fields stay empty.
    EXPECT_TRUE(dialog.m_pFirst->text().isEmpty());
    EXPECT_TRUE(dialog.m_pSecond->text().isEmpty());
    // The index reported for Automatic depends on the drawing's units, as each unit system has its
    // own last value.
    EXPECT_EQ(dialog.GetScaleIndex(), m_doc.EnglishUnits() ? kEnglishScaleLast : kMetricScaleLast);
}

}  // namespace
