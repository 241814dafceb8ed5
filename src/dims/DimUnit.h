#pragma once
// CDimUnit: the one formatter and parser of lengths, areas and angles. Every
// length, area and angle the user sees or types (size fields, rulers,
// dimension and area texts, report cells, number fields) goes through one.
//
// Lengths come in two forms: drawing lengths in drawing units (points in
// English documents, 1/28 cm in metric ones, 1/860 foot in decimal-feet ones),
// and values, doubles in the displayed unit at real size (after the layer's
// scale ratio).
//
// Each drawing document owns one and sets it whenever its units change; other
// code makes short-lived copies. It is copied field by field. Every instance
// needs SetUnits before use.
//
// The unit symbols are one table of 31 strings shared by every instance,
// loaded from the string table by the first constructor of the process. They
// are bytes of the system code page, compared and written as they stand.

#include "kernel/FixedMath.h"
#include "platform/CString.h"

#include <string_view>

class CDimUnit {
public:
    // What a length is written in.
    enum UnitKind {
        kMeters = 2,
        kDecimeters = 3,
        kCentimeters = 4,
        kMillimeters = 5,
        kDecimalFeet = 6,
        kDecimalInches = 7,
        kFeetFractionalInches = 8,
        kFeetDecimalInches = 9,
        kFractionalInches = 10,
        kBareNumber = 11,           // only inside FormatLength: a decimal without symbol
    };

    // The document's unit codes (int16 in files); a code with a bit of
    // 0x4400 is English.
    static constexpr short kCodeMillimeters = 0;
    static constexpr short kCodeCentimeters = 1;
    static constexpr short kCodeDecimeters = 2;
    static constexpr short kCodeMeters = 3;
    static constexpr short kCodeFractionalInches = 0x403;
    static constexpr short kCodeFeetFractionalInches = 0x404;
    static constexpr short kCodeDecimalInches = 0x4000;
    static constexpr short kCodeFeetDecimalInches = 0x4001;
    static constexpr short kCodeDecimalFeet = 0x4002;
    // Whether a unit code read from a file is one of the codes above.
    static bool IsKnownCode(short code);

    // Entries of the shared symbol table.
    static constexpr int kSymbolCount = 31;
    static constexpr int kFootMark = 0;
    static constexpr int kInchMark = 3;
    static constexpr int kDegreeMark = 10;
    static constexpr int kMinuteMark = 12;
    static constexpr int kSecondMark = 15;
    static constexpr int kFractionBar = 18;
    static constexpr int kDash = 19;
    static constexpr int kDecimalSymbols = 22;   // + unit kind: the symbol of a decimal length

    // A length typed in feet-and-inches units at a layer scale of this index
    // or more (1:24 and smaller in the English table, 1:10 in the metric one)
    // reads a bare number as feet; at larger scales as inches.
    static constexpr int kFeetScaleIndex = 10;

    CDimUnit();
    virtual ~CDimUnit();
    CDimUnit(const CDimUnit&) = default;
    CDimUnit& operator=(const CDimUnit&) = default;

    // Stores the flag, the precisions and the angle format and, for a known
    // unit code, the kind, the drawing units per unit and the fraction
    // divisor; an unknown code leaves those three as they were. The
    // resolution is the document's resolution code (72, 86 or 28).
    void SetUnits(short unitCode, bool hideMetricSymbols, short lengthPrecision, int resolution,
                  short angleFormat, short anglePrecision);
    // SetUnits with a new code and resolution and the stored settings.
    void ChangeUnits(short unitCode, short resolution);

    // A drawing length as a value at real size under a scale ratio
    // {drawing part, real part}, and back (plus-half truncation).
    double LengthToValue(const int ratio[2], Fixed length) const;
    void ValueToLength(Fixed& length, const int ratio[2], double value) const;

    // A value in the displayed unit, as FormatLength writes it.
    CString FormatValue(double value, bool noSymbol) const;
    // A real-size length in drawing units. With noSymbol the unit marks go.
    CString FormatLength(double length, bool noSymbol) const;
    // A real-size area in square drawing units; always ends in the square
    // mark: the superscript two of the system code page (the byte 0xB2 in
    // 1252), or a plain 2 where the code page has none (932).
    CString FormatArea(double area) const;
    // An angle in degrees, in the angle format.
    CString FormatAngle(Fixed angle, bool wholeDegrees) const;
    // An angle as degrees, minutes and seconds with the marks of the string
    // table, leaving out the parts that are 0.
    CString FormatAngleDMS(Fixed angle) const;

    // A typed length, as a value in the current kind's unit (inches for the
    // inch and feet-and-inches kinds, feet for decimal feet, the metric
    // unit). False when the text does not read; the value is then meaningless.
    bool ParseLength(std::string_view text, double& value) const;
    // A typed angle in degrees, minutes and seconds.
    bool ParseAngle(std::string_view text, Fixed& angle) const;

    // The shared symbol table, loaded on first construction.
    static const CString& Symbol(int entry);
    // Loads the shared table from the string table of the interface language
    // now in use.
    static void LoadSymbols();

    int m_unitKind = 0;
    // The active layer's scale index when the document last applied its scale
    // and units; read only by the parser. It is not refreshed when the active
    // layer changes.
    int m_scaleIndex = 0;
    bool m_hideMetricSymbols = false;
    double m_unitsPerUnit = 0.0;        // drawing units per unit (per 1/64 inch for fractions)
    short m_fractionDivisor = 1;        // 64 for the fractional kinds
    short m_lengthPrecision = 0;        // decimals; fractional kinds: 0 whole inches, else 1/64
    // 0 decimal degrees, 1 degrees and minutes, 2 degrees, minutes and
    // seconds; negative: |value| units to the full circle.
    short m_angleFormat = 0;
    short m_anglePrecision = 0;

private:
    // "%.*f" at the length precision, followed by a symbol-table entry
    // unless symbol is negative.
    CString FormatDecimal(double value, int symbol) const;
};
