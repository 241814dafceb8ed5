/*
 * Lets the user edit one parallel-line record that may stand for several objects at once.
 * MergeParallelAttrs folds the objects' records into one, putting a "differs" marker in each field
 * where they disagree; the dialog shows such a field as unchosen or empty and leaves the marker in
 * place unless the user sets something. TakeChosenParallelSettings then applies the edited record
 * to an object's own, skipping fields that still hold a marker. The dialog writes to the record it
 * was given only when it is accepted.
 */
#include "tools/ParallelLineDlg.h"

#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "kernel/ScalePair.h"
#include "platform/CodePage.h"
#include "platform/ResourcePicture.h"
#include "platform/Resources.h"
#include "widgets/NumberEdit.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>

namespace {

// A choice's picture: drawn on the button-face grey, which becomes
// transparent so that the desktop's own face colour shows through.
QIcon ChoicePicture(int bitmapId)
{
    QImage image = ReadResourcePng(QStringLiteral(":/bitmaps/%1.png").arg(bitmapId));
    if (image.isNull())
        return {};
    // The loop below reads each pixel as a 32-bit QRgb, which holds only after this conversion.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The mask leaves alpha out of the comparison, so the grey matches whatever its alpha;
            // 0 is fully transparent.
            if ((row[x] & 0xFFFFFF) == 0xC0C0C0)
                row[x] = 0;
        }
    }
    return QIcon(QPixmap::fromImage(image.scaled(image.size() * 2)));
}

// The width field keeps its empty text while the width differs between the
// objects and nothing was typed, instead of writing the marker out.
class CWidthEdit : public CNumberEdit {
public:
    using CNumberEdit::CNumberEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        // Both tests are needed: an empty field over an ordinary width still gets the number
        // field's own handling. Calling QLineEdit directly skips that handling but keeps the basic
        // focus work.
        if (text().trimmed().isEmpty() && GetUnitValue() == kParallelWidthDiffers) {
            QLineEdit::focusOutEvent(event);
            return;
        }
        CNumberEdit::focusOutEvent(event);
    }
};

// N is deduced from both arrays, so a picture list whose length differs from the button array does
// not compile. A button's index is the value stored in the record, so the order of the pictures
// matters.
template <size_t N>
QGroupBox* ChoiceGroup(QWidget* parent, const QString& title, QRadioButton* (&buttons)[N], const int (&pictures)[N],
                       int value)
{
    auto* box = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (size_t i = 0; i < N; ++i) {
        buttons[i] = new QRadioButton(box);
        buttons[i]->setIcon(ChoicePicture(pictures[i]));
        buttons[i]->setIconSize(QSize(40, 36));
        group->addButton(buttons[i], int(i));
        row->addWidget(buttons[i]);
    }
    // A value outside the choices (the "differs" marker among them) shows
    // none chosen.
    group->setExclusive(true);
    if (value >= 0 && size_t(value) < N)
        buttons[value]->setChecked(true);
    return box;
}

// The value of a group: its chosen button, or the record's own value when
// none is chosen.
template <size_t N>
std::int16_t ChosenValue(QRadioButton* const (&buttons)[N], std::int16_t own)
{
    for (size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked())
            return std::int16_t(i);
    return own;
}

}  // namespace

// The list must hold at least one record, as the first is the starting point. Once a field differs
// it stays marked: widths 10, 20, 10 become the marker at 20, and the last 10 differs from the
// marker and sets it again.
ParallelAttr MergeParallelAttrs(const std::vector<const ParallelAttr*>& records)
{
    ParallelAttr merged = *records.front();
    for (const ParallelAttr* other : records) {
        if (other->m_alignment != merged.m_alignment)
            merged.m_alignment = kParallelSettingDiffers;
        if (other->m_endCaps != merged.m_endCaps)
            merged.m_endCaps = kParallelSettingDiffers;
        if (other->m_lineJoints != merged.m_lineJoints)
            merged.m_lineJoints = kParallelSettingDiffers;
        if (other->m_width != merged.m_width)
            merged.m_width = kParallelWidthDiffers;
    }
    return merged;
}

// Works field by field: if only the end caps were chosen for objects of widths 10 and 20, each
// gets the new caps and keeps its width.
ParallelAttr TakeChosenParallelSettings(const ParallelAttr& own, const ParallelAttr& chosen)
{
    ParallelAttr result = own;
    if (chosen.m_alignment != kParallelSettingDiffers)
        result.m_alignment = chosen.m_alignment;
    if (chosen.m_endCaps != kParallelSettingDiffers)
        result.m_endCaps = chosen.m_endCaps;
    if (chosen.m_lineJoints != kParallelSettingDiffers)
        result.m_lineJoints = chosen.m_lineJoints;
    if (chosen.m_width != kParallelWidthDiffers)
        result.m_width = chosen.m_width;
    return result;
}

// The record is kept by pointer and must outlive the dialog. The document may be null; the range
// label then stays empty.
CParallelLineDlg::CParallelLineDlg(ParallelAttr* attributes, CSolvaneDoc* document, QWidget* parent)
    : QDialog(parent), m_pAttr(attributes)
{
    setWindowTitle(LoadQString(kTextParallelLineSetup));
    auto* grid = new QGridLayout(this);
    grid->addWidget(ChoiceGroup(this, LoadQString(kTextAlignment), m_pAlignment, {257, 5075, 5076},
                                attributes->m_alignment),
                    0, 0, 1, 3);
    grid->addWidget(ChoiceGroup(this, LoadQString(kTextEndCaps), m_pEndCaps, {256, 5072, 5073, 5074},
                                attributes->m_endCaps),
                    1, 0, 1, 3);
    grid->addWidget(ChoiceGroup(this, LoadQString(kTextLineJoints), m_pJoints, {255, 254}, attributes->m_lineJoints),
                    2, 0, 1, 3);

    m_pWidth = new CWidthEdit(this);
    m_pWidth->SetDocument(document);
    m_pWidth->SetIntRange(0, kMaxWidth);
    m_pWidth->SetUnitValue(CNumberEdit::kLength, attributes->m_width);
    // Clearing comes after the value is set, and removes only the text: focusOutEvent and accept
    // recognise an untouched width by empty text together with the marker as unit value.
    if (attributes->m_width == kParallelWidthDiffers)
        m_pWidth->clear();
    m_pRange = new QLabel(this);
    if (document) {
        // The limits as lengths at the active layer's scale, in the drawing's units.
        const CDimUnit& unit = document->DimUnit();
        ScalePair scale;
        document->GetActiveLayerScale(scale);
        const int ratio[2] = {scale.numerator, scale.denominator};
        const QString low = CodePage::ToQString(unit.FormatValue(unit.LengthToValue(ratio, 0), false));
        const QString high = CodePage::ToQString(unit.FormatValue(unit.LengthToValue(ratio, kMaxWidth), false));
        m_pRange->setText(QStringLiteral("(%1 - %2)").arg(low, high));
    }
    grid->addWidget(new QLabel(LoadQString(kTextLineWidth), this), 3, 0);
    grid->addWidget(m_pWidth, 3, 1);
    grid->addWidget(m_pRange, 3, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 4, 0, 1, 3);
}

QString CParallelLineDlg::GetRangeText() const
{
    return m_pRange->text();
}

void CParallelLineDlg::accept()
{
    // A group with no button chosen hands back the record's current value, so a marker survives
    // here.
    ParallelAttr& attr = *m_pAttr;
    attr.m_alignment = ChosenValue(m_pAlignment, attr.m_alignment);
    attr.m_endCaps = ChosenValue(m_pEndCaps, attr.m_endCaps);
    attr.m_lineJoints = ChosenValue(m_pJoints, attr.m_lineJoints);
    // An empty field over a differing width leaves each object its own.
    if (!(m_pWidth->text().trimmed().isEmpty() && m_pWidth->GetUnitValue() == kParallelWidthDiffers)) {
        // Enter can accept the dialog while the width field still has the focus, so its focus-loss
        // step is run by hand before the value is read.
        m_pWidth->OnKillFocus();
        attr.m_width = m_pWidth->GetUnitValue();
    }
    QDialog::accept();
}
