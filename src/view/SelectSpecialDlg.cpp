/*
 * Builds and runs two modal dialogs that edit a copy of the selection criteria. The main dialog's
 * constructor creates the controls, loads the starting values and then connects the signals. From
 * there, toggles pass through UpdateEnabling into m_criteria, while a swatch click opens a popup
 * whose result goes through a Set...Value method that stores it and redraws the swatches. The
 * colour and pattern swatches of a paint share one stored number, and the By field says how to
 * read it. The second dialog edits the five field texts and writes them back when it is accepted.
 */
#include "view/SelectSpecialDlg.h"

#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "kernel/Paint.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/ModalDialog.h"
#include "platform/Palette.h"
#include "platform/Resources.h"
#include "widgets/BitmapMenu.h"
#include "widgets/ColorMenu.h"
#include "widgets/LineStyleMenu.h"
#include "widgets/PatternMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Both counts include the leading "All": 14 shape subtypes plus one, and 8 dimension subtypes plus
// one. They must grow with the enums in SelectSpecialCriteria, since a list position is stored
// directly as the subtype.
constexpr int kShapeSubtypeCount = 15;
constexpr int kDimSubtypeCount = 9;

// The first command id of each popup. An entry's id is this base plus its position, and
// CheckMenuItem takes that id, while the code reads ChooseAtCursor's result as a bare position.
constexpr UINT kColorFirst = 47000;
constexpr UINT kPatternFirst = 42000;
constexpr UINT kStyleFirst = 33000;
constexpr UINT kWeightFirst = 33730;
constexpr UINT kLineWeightStrip = 3046;
// Width codes in the order of the popup's entries: the chosen position indexes this table, so
// position 3 stores code 1. Reordering it without the strip would store a different weight from
// the one picked.
constexpr int kLineWeights[] = {129, 161, 193, 1, 2, 3, 5, 7, 9, 11, 13};

constexpr int kSwatch = 24;

QIcon ColorIcon(const QColor& color)
{
    QPixmap pixmap(kSwatch, kSwatch);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // An outline drawn with a one-pixel pen reaches one pixel past the given width and height, so
    // 23 by 23 just fits the 24-pixel square.
    painter.drawRect(0, 0, kSwatch - 1, kSwatch - 1);
    return QIcon(pixmap);
}

QIcon WeightIcon(int widthCode)
{
    QPixmap pixmap(kSwatch * 2, kSwatch);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    // Codes 129, 161 and 193 need their own cases because their low five bits are all 1, so the
    // mask would make them one width. The other codes in the table are below 32 and pass through
    // it unchanged: 13 gives 13.
    const double width = widthCode == 129 ? 0.24 : widthCode == 161 ? 0.5 : widthCode == 193 ? 0.75 : double(widthCode & 0x1F);
    // Fractional widths are raised to one pixel here, so 0.24 is drawn as wide as 1.
    painter.setPen(QPen(Qt::black, std::max(1.0, width)));
    painter.drawLine(3, kSwatch / 2, kSwatch * 2 - 4, kSwatch / 2);
    return QIcon(pixmap);
}

// The line style as its popup shows it: the style's row, number and
// dashes, drawn as the popup draws it.
QIcon StyleIcon(CSolvaneDoc& doc, int style, QSize& size)
{
    CLineStyleMenu menu;
    menu.Create(doc.Tables().m_dashTable.data(), kStyleFirst, true);
    // The rows must be laid out before GetItemRect is asked for one.
    menu.Layout();
    // An unknown style gives an empty icon and leaves size as it was, which the caller uses to
    // tell that nothing was drawn.
    if (style < 0 || style >= menu.GetMenuItemCount())
        return QIcon();
    const RECT r = menu.GetItemRect(style);
    QImage image(std::max(1, int(r.right - r.left)), std::max(1, int(r.bottom - r.top)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the DC before the image is read below.
        CDC dc(image);
        // Shifts the row to the image's corner: a row whose top is at 40 in the menu is drawn at 0
        // here.
        dc.SetViewportOrg(-r.left, -r.top);
        menu.DrawItemAt(dc, style, ODA_DRAWENTIRE, false);
    }
    size = image.size();
    return QIcon(QPixmap::fromImage(image));
}

QString FieldName(const CSolvaneDoc& doc, int field)
{
    return CodePage::ToQString(doc.FieldNames()[size_t(field)]);
}

} // namespace

// Works on its own copy of start, so the caller's criteria are untouched whether the dialog is
// accepted or cancelled.
CSelectSpecialDlg::CSelectSpecialDlg(CSolvaneDoc& document, const SelectSpecialCriteria& start, QWidget* parent)
    : QDialog(parent), m_doc(document), m_criteria(start)
{
    setWindowTitle(LoadQString(kSelectSpecialCaption));
    auto* grid = new QGridLayout;
    int row = 0;

    m_pType = new QComboBox(this);
    for (UINT i = 0; i < 4; ++i)
        m_pType->addItem(LoadQString(kTypeNames + i));
    grid->addWidget(new QLabel(LoadQString(kObjectLabel), this), row, 0);
    grid->addWidget(m_pType, row++, 1, 1, 3);
    m_pSubtype = new QComboBox(this);
    m_pSubtypeLabel = new QLabel(LoadQString(kTypeLabel), this);
    m_pSubtypeLabel->setBuddy(m_pSubtype);
    grid->addWidget(m_pSubtypeLabel, row, 0);
    grid->addWidget(m_pSubtype, row++, 1, 1, 3);

    auto swatch = [this] {
        auto* button = new QToolButton(this);
        button->setIconSize(QSize(kSwatch, kSwatch));
        button->setMinimumSize(kSwatch * 2 + 8, kSwatch + 6);
        return button;
    };
    // Adds one row for a paint and hands its controls back through the pointer references. It
    // captures row by reference, so each call moves the grid on for the rows that follow.
    auto paintRow = [&](UINT label, QCheckBox*& on, QRadioButton*& colour, QRadioButton*& pattern, QToolButton*& colourSwatch,
                        QToolButton*& patternSwatch) {
        on = new QCheckBox(LoadQString(label), this);
        colour = new QRadioButton(LoadQString(kColorRadio), this);
        pattern = new QRadioButton(LoadQString(kPatternRadio), this);
        // Each pair of radio buttons gets a parent widget of its own. Radio buttons with the same
        // parent exclude each other, so without it a choice for the pen would clear the one for
        // the fill.
        auto* group = new QWidget(this);
        auto* column = new QVBoxLayout(group);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(colour);
        column->addWidget(pattern);
        colourSwatch = swatch();
        patternSwatch = swatch();
        grid->addWidget(on, row, 0);
        grid->addWidget(group, row, 1);
        grid->addWidget(colourSwatch, row, 2);
        grid->addWidget(patternSwatch, row++, 3);
    };
    paintRow(kPenLabel, m_pPenOn, m_pPenColorRadio, m_pPenPattern, m_pPenColor, m_pPenPatternSwatch);
    paintRow(kFillLabel, m_pFillOn, m_pFillColorRadio, m_pFillPattern, m_pFillColor, m_pFillPatternSwatch);
    m_pWeightOn = new QCheckBox(LoadQString(kWeightLabel), this);
    m_pWeight = swatch();
    grid->addWidget(m_pWeightOn, row, 0);
    grid->addWidget(m_pWeight, row++, 2);
    m_pStyleOn = new QCheckBox(LoadQString(kStyleLabel), this);
    m_pStyle = swatch();
    grid->addWidget(m_pStyleOn, row, 0);
    grid->addWidget(m_pStyle, row++, 2);
    auto* info = new QPushButton(LoadQString(kObjectInfo), this);
    grid->addWidget(info, row++, 0, 1, 2);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(LoadQString(kSelectButton), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    // accept is virtual, so this connection reaches the override below, which collects the
    // controls' state before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // The start's values into the controls.
    m_pType->setCurrentIndex(std::clamp(m_criteria.type, 0, 3));
    // Saved first because SetType resets the subtype to "All" or -1. With a general shape and
    // subtype 5, SetType leaves 0 and SetSubtype then restores 5.
    const int subtype = m_criteria.subtype;
    SetType(m_pType->currentIndex());
    if (subtype >= 0)
        SetSubtype(subtype);
    m_pPenOn->setChecked(m_criteria.penOn);
    (m_criteria.penBy == SelectSpecialCriteria::kByPattern ? m_pPenPattern : m_pPenColorRadio)->setChecked(true);
    m_pFillOn->setChecked(m_criteria.fillOn);
    (m_criteria.fillBy == SelectSpecialCriteria::kByPattern ? m_pFillPattern : m_pFillColorRadio)->setChecked(true);
    m_pWeightOn->setChecked(m_criteria.weightOn);
    m_pStyleOn->setChecked(m_criteria.styleOn);
    UpdateSwatches();
    // Must follow the setting of the check boxes and radio buttons: it copies their state into
    // m_criteria, and run earlier it would overwrite the starting values with unchecked ones.
    UpdateEnabling();

    // activated reports the user's choices and not setCurrentIndex, so SetType can set the box
    // itself without being called again. It also fires when the same type is picked again, which
    // puts the subtype back to "All".
    connect(m_pType, &QComboBox::activated, this, [this](int index) { SetType(index); });
    connect(m_pSubtype, &QComboBox::activated, this, [this](int index) { m_criteria.subtype = index; });
    // Switching a radio pair emits toggled for both buttons. That does no harm, since
    // UpdateEnabling rereads the whole state each time.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_pPenOn, m_pFillOn, m_pWeightOn, m_pStyleOn, m_pPenColorRadio,
                                                                      m_pPenPattern, m_pFillColorRadio, m_pFillPattern})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateEnabling(); });
    connect(m_pPenColor, &QToolButton::clicked, this, [this] {
        const int chosen = ChooseColor(kPenColorTitle, m_criteria.penValue);
        // Here -2 means the popup was dismissed and the value stays; -1 is a real choice, none,
        // and is stored.
        if (chosen != -2)
            SetPenValue(chosen);
    });
    connect(m_pPenPatternSwatch, &QToolButton::clicked, this, [this] {
        const int chosen = ChoosePattern(kPenPatternTitle, m_criteria.penValue);
        if (chosen != -2)
            SetPenValue(chosen);
    });
    connect(m_pFillColor, &QToolButton::clicked, this, [this] {
        const int chosen = ChooseColor(kFillColorTitle, m_criteria.fillValue);
        if (chosen != -2)
            SetFillValue(chosen);
    });
    connect(m_pFillPatternSwatch, &QToolButton::clicked, this, [this] {
        const int chosen = ChoosePattern(kFillPatternTitle, m_criteria.fillValue);
        if (chosen != -2)
            SetFillValue(chosen);
    });
    connect(m_pWeight, &QToolButton::clicked, this, [this] { ChooseWeight(); });
    connect(m_pStyle, &QToolButton::clicked, this, [this] { ChooseStyle(); });
    connect(info, &QPushButton::clicked, this, [this] { EditFieldCriteria(); });
}

// Takes a type in the range 0 to 3, which is also its position in the box; the constructor clamps
// to that before calling. The subtype is reset on every call, so a wanted subtype has to be set
// afterwards.
void CSelectSpecialDlg::SetType(int type)
{
    m_criteria.type = type;
    m_pType->setCurrentIndex(type);
    m_pSubtype->clear();
    if (type == SelectSpecialCriteria::kGeneralShape || type == SelectSpecialCriteria::kDimension) {
        const bool shapes = type == SelectSpecialCriteria::kGeneralShape;
        const UINT first = shapes ? kShapeSubtypes : kDimSubtypes;
        const int count = shapes ? kShapeSubtypeCount : kDimSubtypeCount;
        // The names have consecutive string ids, and position equals subtype value: kCircles is 4
        // and is item 4.
        for (int i = 0; i < count; ++i)
            m_pSubtype->addItem(LoadQString(first + UINT(i)));
        m_pSubtype->setCurrentIndex(0);
        m_criteria.subtype = 0;
        m_pSubtype->setVisible(true);
        m_pSubtypeLabel->setVisible(true);
    } else {
        m_criteria.subtype = -1;
        m_pSubtype->setVisible(false);
        m_pSubtypeLabel->setVisible(false);
    }
}

void CSelectSpecialDlg::SetSubtype(int subtype)
{
    // For a type without subtypes the list is empty, so every value is refused and the subtype
    // stays -1. For dimensions, 8 is accepted and 9 is not.
    if (subtype < 0 || subtype >= m_pSubtype->count())
        return;
    m_pSubtype->setCurrentIndex(subtype);
    m_criteria.subtype = subtype;
}

// Works in two steps: the controls' state goes into m_criteria, then the enabling is derived from
// it. Unticking a criterion disables its controls but keeps its value, so ticking it again brings
// the earlier choice back.
void CSelectSpecialDlg::UpdateEnabling()
{
    m_criteria.penOn = m_pPenOn->isChecked();
    m_criteria.penBy = m_pPenPattern->isChecked() ? SelectSpecialCriteria::kByPattern : SelectSpecialCriteria::kByColor;
    m_criteria.fillOn = m_pFillOn->isChecked();
    m_criteria.fillBy = m_pFillPattern->isChecked() ? SelectSpecialCriteria::kByPattern : SelectSpecialCriteria::kByColor;
    m_criteria.weightOn = m_pWeightOn->isChecked();
    m_criteria.styleOn = m_pStyleOn->isChecked();

    const bool pen = m_criteria.penOn;
    m_pPenColorRadio->setEnabled(pen);
    m_pPenPattern->setEnabled(pen);
    // At most one of the two swatches is enabled, the one that matches the chosen radio button, as
    // both write the same value.
    m_pPenColor->setEnabled(pen && m_criteria.penBy == SelectSpecialCriteria::kByColor);
    m_pPenPatternSwatch->setEnabled(pen && m_criteria.penBy == SelectSpecialCriteria::kByPattern);
    const bool fill = m_criteria.fillOn;
    m_pFillColorRadio->setEnabled(fill);
    m_pFillPattern->setEnabled(fill);
    m_pFillColor->setEnabled(fill && m_criteria.fillBy == SelectSpecialCriteria::kByColor);
    m_pFillPatternSwatch->setEnabled(fill && m_criteria.fillBy == SelectSpecialCriteria::kByPattern);
    m_pWeight->setEnabled(m_criteria.weightOn);
    m_pStyle->setEnabled(m_criteria.styleOn);
}

void CSelectSpecialDlg::UpdateSwatches()
{
    auto colour = [this](QToolButton* button, int value) {
        // Covers none (-1) and also a pattern position past the end of the palette, since the
        // number may have been chosen as a pattern.
        if (value < 0 || value >= m_doc.Tables().m_palette.GetEntryCount()) {
            button->setIcon(QIcon());
            button->setText(LoadQString(kNoneValue));
            return;
        }
        // The flag marks the number as a palette index rather than an RGB value, so that
        // ResolveColor looks the colour up.
        const COLORREF rgb = m_doc.Tables().m_palette.ResolveColor(kPaletteIndexFlag + COLORREF(value));
        button->setText(QString());
        button->setIcon(ColorIcon(QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb))));
    };
    auto number = [](QToolButton* button, int value) {
        button->setIcon(QIcon());
        // Positions are stored from 0 and shown from 1: a stored 0 reads "1".
        button->setText(value < 0 ? LoadQString(kNoneValue) : QString::number(value + 1));
    };
    colour(m_pPenColor, m_criteria.penValue);
    number(m_pPenPatternSwatch, m_criteria.penValue);
    colour(m_pFillColor, m_criteria.fillValue);
    number(m_pFillPatternSwatch, m_criteria.fillValue);
    m_pWeight->setIcon(WeightIcon(m_criteria.weightValue));
    // Matches the pixmap WeightIcon makes, twice as wide as the other swatches.
    m_pWeight->setIconSize(QSize(kSwatch * 2, kSwatch));
    // Starts out invalid and stays so when StyleIcon has no row to draw; the button then keeps its
    // icon size.
    QSize styleSize;
    m_pStyle->setText(QString());
    m_pStyle->setIcon(StyleIcon(m_doc, m_criteria.styleValue, styleSize));
    if (styleSize.isValid())
        m_pStyle->setIconSize(styleSize);
}

void CSelectSpecialDlg::SetPenValue(int value)
{
    m_criteria.penValue = value;
    UpdateSwatches();
}

void CSelectSpecialDlg::SetFillValue(int value)
{
    m_criteria.fillValue = value;
    UpdateSwatches();
}

void CSelectSpecialDlg::SetWeightValue(int widthCode)
{
    m_criteria.weightValue = widthCode;
    UpdateSwatches();
}

void CSelectSpecialDlg::SetStyleValue(int style)
{
    m_criteria.styleValue = style;
    UpdateSwatches();
}

int CSelectSpecialDlg::ChooseColor(UINT titleId, int current)
{
    CColorMenu menu;
    menu.Create(&m_doc.Tables().m_palette, titleId, kColorFirst);
    // Cell 0 is none, so values are shifted by one both ways: -1 checks the first cell, colour 4
    // checks cell 5, and choosing cell 5 returns 4.
    menu.CheckMenuItem(kColorFirst + UINT(current + 1), true);
    const int cell = menu.ChooseAtCursor(this);
    // The first cell, none, gives -1.
    return cell < 0 ? -2 : cell - 1;
}

int CSelectSpecialDlg::ChoosePattern(UINT titleId, int current)
{
    CPatternMenu menu;
    menu.Create(m_doc.Tables().m_packedItems.data(), int(m_doc.Tables().m_packedItems.size()), titleId, kPatternFirst);
    // The same shift by one as in ChooseColor, with the position in the packed items in place of
    // the palette index.
    menu.CheckMenuItem(kPatternFirst + UINT(current + 1), true);
    const int cell = menu.ChooseAtCursor(this);
    return cell < 0 ? -2 : cell - 1;
}

void CSelectSpecialDlg::ChooseWeight()
{
    CBitmapMenu menu(kLineWeightStrip, int(std::size(kLineWeights)), kWeightFirst);
    // Every entry is set explicitly, so a weight that is not in the table leaves all of them
    // unchecked.
    for (size_t i = 0; i < std::size(kLineWeights); ++i)
        menu.CheckMenuItem(kWeightFirst + UINT(i), kLineWeights[i] == m_criteria.weightValue);
    const int chosen = menu.ChooseAtCursor(this);
    if (chosen >= 0 && chosen < int(std::size(kLineWeights)))
        SetWeightValue(kLineWeights[chosen]);
}

void CSelectSpecialDlg::ChooseStyle()
{
    CLineStyleMenu menu;
    menu.Create(m_doc.Tables().m_dashTable.data(), kStyleFirst, true);
    // This popup has no cell for none, so there is no shift: style 3 checks entry 3, and choosing
    // entry 3 stores 3. StyleIcon creates its menu from the same table, which keeps the numbers in
    // step.
    menu.CheckMenuItem(kStyleFirst + UINT(m_criteria.styleValue), true);
    const int chosen = menu.ChooseAtCursor(this);
    if (chosen >= 0)
        SetStyleValue(chosen);
}

void CSelectSpecialDlg::EditFieldCriteria()
{
    // The second dialog starts from the criteria as edited so far. Cancelling it leaves the five
    // fields alone, and cancelling the main dialog later drops accepted field changes too.
    CSelectObjectInfoDlg dialog(m_doc, m_criteria, this);
    if (RunModalDialog(dialog) == QDialog::Accepted)
        dialog.TakeFields(m_criteria);
}

void CSelectSpecialDlg::accept()
{
    // Type and subtype are read from the boxes again because setting a box from code emits no
    // activated signal, so such a change reaches m_criteria here. The swatch values are already
    // stored by then.
    UpdateEnabling();
    m_criteria.type = m_pType->currentIndex();
    const bool subtypes =
        m_criteria.type == SelectSpecialCriteria::kGeneralShape || m_criteria.type == SelectSpecialCriteria::kDimension;
    m_criteria.subtype = subtypes ? m_pSubtype->currentIndex() : -1;
    QDialog::accept();
}

CSelectObjectInfoDlg::CSelectObjectInfoDlg(CSolvaneDoc& document, const SelectSpecialCriteria& start, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(LoadQString(kInfoCaption));
    auto* grid = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        m_use[i] = new QCheckBox(this);
        m_use[i]->setChecked(start.fieldOn[size_t(i)]);
        const CString& text = start.fieldText[size_t(i)];
        // The flag tells which encoding the stored bytes are in, UTF-8 when set and the code page
        // otherwise. Decoding with the other one would garble characters outside ASCII.
        m_text[i] = new QLineEdit(start.fieldNotHeld[size_t(i)] ? QString::fromStdString(text)
                                                                : CodePage::ToQString(text),
                                  this);
        grid->addWidget(m_use[i], i, 0);
        grid->addWidget(new QLabel(FieldName(document, i) + QLatin1Char(':'), this), i, 1);
        grid->addWidget(m_text[i], i, 2);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

// Writes the on flags, texts and encoding flags and leaves the other criteria as they are. The
// text of an unticked field is kept too, so it is there when the dialog is opened again.
void CSelectObjectInfoDlg::TakeFields(SelectSpecialCriteria& criteria) const
{
    for (int i = 0; i < 5; ++i) {
        criteria.fieldOn[size_t(i)] = m_use[i]->isChecked();
        const QString typed = m_text[i]->text();
        // NotHeld gives the characters the code page lacks; an empty result means the text
        // converts whole. The flag and the encoding are set from this one test, because the
        // constructor relies on them agreeing.
        const bool held = CodePage::NotHeld(typed).isEmpty();
        criteria.fieldNotHeld[size_t(i)] = !held;
        criteria.fieldText[size_t(i)] = CString(held ? CodePage::FromQString(typed) : typed.toStdString());
    }
}
