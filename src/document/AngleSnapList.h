#pragma once
// The angle snap of a drawing: into how many equal steps the full circle is
// divided for snapping directions (0: off), the choices that the Layout >
// Set Angle Snap menu offers for the document's angle format, and which of
// them is selected.
//
// The angle format is the unit formatter's angular display code: not
// negative, a degree format with 360 units to the circle; negative, its
// absolute value units to the circle.

#include "platform/CString.h"

#include <cstdint>
#include <vector>

class AngleSnapList {
public:
    // Degrees, snapping off, no selection, the degree choices built.
    AngleSnapList();

    // Rebuilds the choices from the units to the circle and selects the one
    // that matches the divisions.
    void Build();
    // Selects a choice: nothing when it is already selected; -1 clears the
    // selection and turns snapping off; otherwise the divisions become the
    // units to the circle over the choice's value, rounded half up. False,
    // with nothing changed, for an index that names no choice.
    bool Select(int index);
    // New divisions: the selection is cleared and the choices rebuilt (so
    // the matching choice becomes selected). Nothing when equal.
    void SetDivisions(std::int16_t divisions);
    // A new angle format clears the selection, turns snapping off and
    // rebuilds the choices. Nothing when equal.
    void SetAngleFormat(int format);

    std::int16_t GetDivisions() const { return m_divisions; }
    int GetSelection() const { return m_selection; }
    int GetAngleFormat() const { return m_angleFormat; }
    const std::vector<CString>& GetChoices() const { return m_choices; }
    // Units to the full circle: 360 for a degree format.
    std::int64_t UnitsToCircle() const;

private:
    std::int16_t m_divisions = 0;
    int m_selection = -1;
    int m_angleFormat = 0;
    std::vector<CString> m_choices;
};
