#pragma once
// The Parallel Line Setup dialog: where the band lies on the drawn line,
// which of its ends are closed, whether its corners are joined across, and
// its width (0 to 256 points, typed in the drawing's units). It edits a
// record in place on OK: the drawing's current band settings, which the
// next parallel tool takes, or the settings merged from the selected
// parallel objects.
//
// A merged setting that differs between the objects holds the "differs"
// marker (-1, the width -1.0): its choices show none chosen and its field
// stays empty, and on OK a setting still unchosen keeps the marker, so each
// object keeps its own value of it.

#include "kernel/FixedMath.h"
#include "kernel/ParallelAttr.h"

#include <QDialog>

#include <vector>

class CNumberEdit;
class CSolvaneDoc;
class QLabel;
class QRadioButton;

// The width that stands for "differs": -1.0.
constexpr Fixed kParallelWidthDiffers = Fixed(-0x10000);
constexpr std::int16_t kParallelSettingDiffers = -1;

// One record for several: the first one's settings, each of the three
// settings and the width replaced by its marker where another differs. The
// band fill is the first one's. At least one record.
ParallelAttr MergeParallelAttrs(const std::vector<const ParallelAttr*>& records);
// The record with every setting of the chosen one that is not a marker; the
// band fill stays the record's own.
ParallelAttr TakeChosenParallelSettings(const ParallelAttr& own, const ParallelAttr& chosen);

class CParallelLineDlg : public QDialog {
public:
    // The record is edited on OK and must outlive the dialog; the document
    // gives the units and the active layer's scale.
    CParallelLineDlg(ParallelAttr* attributes, CSolvaneDoc* document, QWidget* parent = nullptr);

    // The choices of the three groups in value order, and the width field.
    QRadioButton* AlignmentButton(int value) const { return m_pAlignment[value]; }
    QRadioButton* EndCapsButton(int value) const { return m_pEndCaps[value]; }
    QRadioButton* JointsButton(int value) const { return m_pJoints[value]; }
    CNumberEdit* WidthEdit() const { return m_pWidth; }
    // "(0 - 256)" in the drawing's units at the active layer's scale.
    QString GetRangeText() const;

    void accept() override;

    static constexpr Fixed kMaxWidth = Fixed(256 << 16);

private:
    ParallelAttr* m_pAttr;
    QRadioButton* m_pAlignment[3];
    QRadioButton* m_pEndCaps[4];
    QRadioButton* m_pJoints[2];
    CNumberEdit* m_pWidth;
    QLabel* m_pRange;
};
