// The number field's value rules: what typing lets through, how a plain
// number is read, kept in range and written back when the entry ends, and
// how angles and lengths are read in the drawing's units and kept in their
// own range.

#include "widgets/NumberEdit.h"
#include "document/SolvaneDoc.h"
#include "view/ViewTestSupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// minimum and maximum count only where ranged is true; in the other rows SetRange is not called
// and the zeros are fillers.
struct PlainCase {
    const char* typed;
    bool ranged;
    double minimum;
    double maximum;
    int precision;
    const char* shown;
};

TEST(NumberEditPlain, EndOfEntryReadsClampsAndFormats)
{
    // Reading stops at the first character that cannot go on with the number: "2e" gives 2, "0x10"
    // gives 0 because the x ends it, and leading blanks are skipped. Text with no number at its
    // start reads as 0. The range comes next and the rounding last, so 25 in 1 to 10 shows as
    // "10.00" and 7.257 as "7.26".
    const PlainCase cases[] = {
        {"25", true, 1, 10, 2, "10.00"},
        {"0", true, 1, 10, 2, "1.00"},
        {"-3", true, 1, 10, 2, "1.00"},
        {"7.257", true, 1, 10, 2, "7.26"},
        {"10", true, 1, 10, 2, "10.00"},
        {"3.14159", false, 0, 0, 3, "3.142"},
        {"-5", false, 0, 0, 2, "-5.00"},
        {"1e3", false, 0, 0, 1, "1000.0"},
        {" 7.5 cm", false, 0, 0, 2, "7.50"},
        {"", false, 0, 0, 2, "0.00"},
        {"x12", false, 0, 0, 2, "0.00"},
        {".5", false, 0, 0, 2, "0.50"},
        {"12.", false, 0, 0, 0, "12"},
        {"inf", false, 0, 0, 2, "0.00"},
        {"0x10", false, 0, 0, 2, "0.00"},
        {"2e", false, 0, 0, 2, "2.00"},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new field for each row keeps one row's range from reaching the next, unranged one.
        CNumberEdit edit;
        if (c.ranged)
            edit.SetRange(c.minimum, c.maximum);
        edit.SetPrecision(c.precision);
        // setText goes past the key filter, which is how letters such as those in "x12" get into
        // the field at all.
        edit.setText(QString::fromLatin1(c.typed));
        edit.OnKillFocus();
        EXPECT_EQ(edit.text().toStdString(), c.shown);
    }
}

TEST(NumberEditPlain, SettersKeepTheRange)
{
    CNumberEdit edit;
    edit.SetRange(-2.5, 4);
    // The setters clamp at once, without waiting for the end of an entry.
    edit.SetValue(9);
    EXPECT_EQ(edit.text(), "4.00");
    edit.SetValue(-7);
    EXPECT_EQ(edit.text(), "-2.50");
    // SetIntValue also sets the precision to 0, so 3 shows as "3" and the later clamp to the upper
    // limit shows "4", not "4.00".
    edit.SetIntValue(3);
    EXPECT_EQ(edit.text(), "3");
    EXPECT_EQ(edit.GetPrecision(), 0);
    edit.SetIntValue(100);
    EXPECT_EQ(edit.text(), "4");
    EXPECT_EQ(edit.GetKind(), CNumberEdit::kNumber);
}

TEST(NumberEditPlain, AnAngleRangeDoesNotClampAPlainNumber)
{
    CNumberEdit edit;
    // 0x10000 is 65536, so 25 lies below this range and a clamp against it would change the text.
    edit.SetIntRange(0x10000, 0x20000);
    edit.setText("25");
    edit.OnKillFocus();
    EXPECT_EQ(edit.text(), "25.00");
}

TEST(NumberEditPlain, LeadingNumbersAndTheirLimits)
{
    // whole is a separate reading of the text, not the double cut down: for "1e400" the integer
    // stops at the e and gives 1, while the double is held at the largest finite value. Integers
    // out of range stop at the nearer limit; 2147483648 is one past INT_MAX, while -2147483648 is
    // INT_MIN itself.
    const struct {
        const char* text;
        double value;
        int whole;
    } cases[] = {
        {"42", 42, 42},
        {"  -17.5abc", -17.5, -17},
        {"+3", 3, 3},
        {"abc", 0, 0},
        {"-", 0, 0},
        {"1e400", 1.7976931348623157e308, 1},
        {"-1e400", -1.7976931348623157e308, -1},
        {"1e-400", 0, 1},
        {"99999999999999", 99999999999999.0, INT_MAX},
        {"-99999999999999", -99999999999999.0, INT_MIN},
        {"2147483648", 2147483648.0, INT_MAX},
        {"-2147483648", -2147483648.0, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(CNumberEdit::LeadingNumber(c.text), c.value);
        EXPECT_EQ(CNumberEdit::LeadingInteger(c.text), c.whole);
    }
}

TEST(NumberEditTyping, LettersAndCharactersPast127AreRefused)
{
    QWidget dialog;
    // The dialog is the parent and deletes the field, so the test must not.
    auto* edit = new CNumberEdit(&dialog);
    dialog.show();
    edit->setFocus();
    // A refused key is dropped without ending the entry, so "4e5" leaves "45": an exponent can be
    // set or pasted as text in code, but not typed.
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {"12", "12"},
        {"a", ""},
        {"Z", ""},
        {"-1.5/2", "-1.5/2"},
        {"3 ' \" ,", "3 ' \" ,"},
        {QString::fromUtf8("é"), ""},
        {QString::fromUtf8("°"), ""},
        {"4e5", "45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        edit->clear();
        for (const QChar ch : c.typed) {
            if (ch.unicode() < 128) {
                QTest::keyClick(edit, ch.toLatin1());
            } else {
                // This press carries the character as its text and has no known key, so the field
                // has to judge it by the text.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QCoreApplication::sendEvent(edit, &press);
            }
        }
        EXPECT_EQ(edit->text(), c.kept);
    }
}

TEST(NumberEditTyping, EnterEndsTheEntryAndStillReachesTheDialog)
{
    QWidget dialog;
    auto* edit = new CNumberEdit(&dialog);
    edit->SetRange(1, 10);
    dialog.show();
    edit->setFocus();
    // One returnPressed shows that Enter gets through to QLineEdit's own handling as well as
    // ending the entry, and does so just once.
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    QTest::keyClicks(edit, "25");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), "10.00");
    EXPECT_EQ(returned.count(), 1);
}

TEST(NumberEditTyping, FocusLossEndsTheEntry)
{
    QWidget dialog;
    auto* edit = new CNumberEdit(&dialog);
    auto* other = new CNumberEdit(&dialog);
    edit->SetRange(1, 10);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    edit->setText("0");
    // The event is sent by hand, so the result does not hang on the window system really moving
    // the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
    EXPECT_EQ(edit->text(), "1.00");
    (void)other;
}

TEST(NumberEditTyping, FormattingKeepsTheSelection)
{
    CNumberEdit edit;
    edit.setText("12345");
    // Positions are kept, not characters: start 1 and length 2 cover "23" in "12345" and "2." in
    // "12.50". QLineEdit drops the selection when its text is set, so it has to be put back.
    edit.setSelection(1, 2);
    edit.FormatValue(12.5);
    EXPECT_EQ(edit.text(), "12.50");
    EXPECT_EQ(edit.selectionStart(), 1);
    EXPECT_EQ(edit.selectedText(), "2.");
}

// Angles and lengths in a drawing of decimal inches at 1:1.
class NumberEditUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        MakeInchDrawing(m_doc);
        m_edit.SetDocument(&m_doc);
    }
    // Formats the value through a second field, so expected texts follow the drawing's unit format
    // instead of being spelled out here.
    QString Shown(int kind, Fixed value)
    {
        CNumberEdit other;
        other.SetDocument(&m_doc);
        other.SetUnitValue(kind, value);
        return other.text();
    }

    // Declared before m_edit, so the field that points to the document is destroyed first.
    CSolvaneDoc m_doc;
    CNumberEdit m_edit;
};

TEST_F(NumberEditUnits, LengthsAreReadInTheDrawingsUnits)
{
    // One inch is held as 72 units, so typing "2" below must give 144.
    m_edit.SetUnitValue(CNumberEdit::kLength, IntToFixed(72));
    EXPECT_EQ(m_edit.GetKind(), CNumberEdit::kLength);
    EXPECT_FALSE(m_edit.text().isEmpty());
    const QString oneInch = m_edit.text();

    m_edit.setText("2");
    m_edit.OnKillFocus();
    EXPECT_EQ(m_edit.GetUnitValue(), IntToFixed(144));
    EXPECT_EQ(m_edit.text(), Shown(CNumberEdit::kLength, IntToFixed(144)));
    EXPECT_NE(m_edit.text(), oneInch);

    // Text that does not read gives the previous length back.
    m_edit.setText("abc");
    // A plain number would become 0 here; a length falls back to the value last held.
    m_edit.OnKillFocus();
    EXPECT_EQ(m_edit.GetUnitValue(), IntToFixed(144));
    EXPECT_EQ(m_edit.text(), Shown(CNumberEdit::kLength, IntToFixed(144)));
}

TEST_F(NumberEditUnits, LengthsKeepTheirOwnRange)
{
    m_edit.SetUnitValue(CNumberEdit::kLength, IntToFixed(72));
    m_edit.SetRange(0, 1);   // the plain numbers' range has no say here
    // The limits are half an inch and one and a half. "5" is 360 units and drops to 108, "0.25" is
    // 18 and rises to 36, and "1.25" is 90 and stays.
    m_edit.SetIntRange(IntToFixed(36), IntToFixed(108));
    const struct {
        const char* typed;
        Fixed held;
    } cases[] = {{"1", IntToFixed(72)}, {"5", IntToFixed(108)}, {"0.25", IntToFixed(36)}, {"1.25", IntToFixed(90)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_edit.setText(c.typed);
        m_edit.OnKillFocus();
        EXPECT_EQ(m_edit.GetUnitValue(), c.held);
    }
}

TEST_F(NumberEditUnits, AHugeLengthSaturatesInsteadOfWrapping)
{
    m_edit.SetUnitValue(CNumberEdit::kLength, 0);
    // At 72 units to the inch this is far beyond an int, and no range has been set that would
    // catch it first.
    m_edit.setText("2000000000");
    m_edit.OnKillFocus();
    EXPECT_EQ(m_edit.GetUnitValue(), INT_MAX);
}

TEST_F(NumberEditUnits, AnglesAreReadAndClamped)
{
    // Angles are held in degrees as Fixed, so "45" reads as IntToFixed(45) with no further scale.
    m_edit.SetUnitValue(CNumberEdit::kAngle, IntToFixed(30));
    EXPECT_EQ(m_edit.GetKind(), CNumberEdit::kAngle);
    m_edit.setText("45");
    m_edit.OnKillFocus();
    EXPECT_EQ(m_edit.GetUnitValue(), IntToFixed(45));
    EXPECT_EQ(m_edit.text(), Shown(CNumberEdit::kAngle, IntToFixed(45)));

    m_edit.SetIntRange(0, IntToFixed(90));
    m_edit.setText("120");
    m_edit.OnKillFocus();
    EXPECT_EQ(m_edit.GetUnitValue(), IntToFixed(90));

    // The value given back is the clamped 90, not the 120 that was typed before it.
    m_edit.setText("??");
    m_edit.OnKillFocus();
    EXPECT_EQ(m_edit.GetUnitValue(), IntToFixed(90));
    EXPECT_EQ(m_edit.text(), Shown(CNumberEdit::kAngle, IntToFixed(90)));
}

TEST(NumberEditUnitsWithoutDocument, NothingIsReadOrShown)
{
    CNumberEdit edit;
    // The value is stored even without a document, but the text cannot be formatted or read, so
    // "7" stays as typed and the held 5 does not change.
    edit.SetUnitValue(CNumberEdit::kLength, IntToFixed(5));
    edit.setText("7");
    edit.OnKillFocus();
    EXPECT_EQ(edit.GetUnitValue(), IntToFixed(5));
    EXPECT_EQ(edit.text(), "7");
}

}  // namespace
