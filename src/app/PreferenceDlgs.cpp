/*
 * Holds the dialogs for application defaults, new document defaults and field names, and a colour
 * picker that also shows the original colour. The two Run methods open the defaults dialogs
 * modally and report whether the user accepted. Application defaults go in by Load and come out by
 * Store, while the document dialog writes its choice in its own accept. The field names dialog
 * passes names through SetNames and GetNames and refuses to close while a name has characters the
 * code page does not hold.
 */
#include "app/PreferenceDlgs.h"

#include "widgets/DialogText.h"
#include "ids/StringIds.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr UINT kTextActivateCrossCursor = 10054;

// The boxes of New Document Defaults in the order of their control ids:
// ten sections (Snap To Object among them) to save, then four display values.
struct DocBox {
    // Serves as the index into m_boxes, and for the sections into the choice's checked array too.
    DocDefault which;
    UINT text;
};
constexpr DocBox kSectionBoxes[] = {
    {DocDefault::ScaleAndLayerSetup, kTextScaleUnitsAndLayerSetup},
    {DocDefault::DimStandards, kTextDimensionStandards},
    {DocDefault::DimFormats, kTextDimensionToolFormats},
    {DocDefault::DimEndMarks, kTextDimensionEndMarks},
    {DocDefault::DrawAndPageSetup, kTextDrawingSizeAndPageSetup},
    {DocDefault::FillPatternsColors, kTextFillPatternsAndColors},
    {DocDefault::LineSettings, kTextLineSettings2},
    {DocDefault::TextSettings, kTextTextSettings},
    {DocDefault::SnapToObject, kTextSnapToObject},
    {DocDefault::FieldNames, kTextFieldNames},
};
// Each entry here needs a case in DisplayValue, because the dialog dereferences its result without
// a test.
constexpr DocBox kDisplayBoxes[] = {
    {DocDefault::OpenAtCenter, kTextOpenAtCenterOfDrawing},
    {DocDefault::HidePageBreaks, kTextHidePageBreaks},
    {DocDefault::HideGridLines, kTextHideGridLines},
    {DocDefault::ShowRulers, kTextShowRulers},
};

// Gives the place of a display value within the choice, so that the same table drives both filling
// the boxes and storing them. Null for a default that is a section and not a display value.
int* DisplayValue(CDefaultsDialogs::DocumentChoice& choice, DocDefault which)
{
    switch (which) {
    case DocDefault::OpenAtCenter: return &choice.openAtCenter;
    case DocDefault::HidePageBreaks: return &choice.hidePageBreaks;
    case DocDefault::HideGridLines: return &choice.hideGridLines;
    case DocDefault::ShowRulers: return &choice.showRulers;
    default: return nullptr;
    }
}

QCheckBox* Box(UINT text, QWidget* parent)
{
    return new QCheckBox(LoadQString(text), parent);
}

}  // namespace

// ---- Application Defaults -------------------------------------------------------------------

CApplicationDefaultsDlg::CApplicationDefaultsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(kTextApplicationDefaults));
    auto* cursor = new QGroupBox(LoadQString(kTextCursorSettings), this);
    m_pCrossCursor = Box(kTextActivateCrossCursor, cursor);
    m_pShowCursorPosition = Box(kTextShowCursorPosition, cursor);
    auto* cursorColumn = new QVBoxLayout(cursor);
    cursorColumn->addWidget(m_pCrossCursor);
    cursorColumn->addWidget(m_pShowCursorPosition);

    auto* launch = new QGroupBox(LoadQString(kTextWhenSolvaneIsLaunched), this);
    // The order is the meaning of windowAtStartUp: 0 creates a drawing, 1 shows the open dialog, 2
    // does nothing. Changing it would change what stored values select.
    const UINT startTexts[] = {kTextCreateANewEmptyDrawing, kTextDisplayTheOpenFileDialog, kTextDoNothing};
    // The radio buttons share the group box as parent, which is what makes Qt treat them as
    // mutually exclusive.
    auto* launchColumn = new QVBoxLayout(launch);
    for (size_t i = 0; i < m_pStartUp.size(); ++i) {
        m_pStartUp[i] = new QRadioButton(LoadQString(startTexts[i]), launch);
        launchColumn->addWidget(m_pStartUp[i]);
    }

    auto* lines = new QGroupBox(LoadQString(kTextLineSettings), this);
    m_pHideLineStyles = Box(kTextHideLineStyles, lines);
    m_pZoomLineWeights = Box(kTextZoomLineWeights, lines);
    auto* lineColumn = new QVBoxLayout(lines);
    lineColumn->addWidget(m_pHideLineStyles);
    lineColumn->addWidget(m_pZoomLineWeights);

    auto* palettes = new QGroupBox(LoadQString(kTextPaletteSettings), this);
    m_pToolDisplay = Box(kTextSaveDisplayState, palettes);
    m_pToolSaveLocation = Box(kTextSaveLocations, palettes);
    auto* paletteColumn = new QVBoxLayout(palettes);
    paletteColumn->addWidget(m_pToolDisplay);
    paletteColumn->addWidget(m_pToolSaveLocation);

    auto* linking = new QGroupBox(LoadQString(kTextObjectLinking), this);
    m_pLinkedDimensions = Box(kTextNewDimensionsAreLinkedToObjects, linking);
    m_pRemoveLinks = Box(kTextWhenOpeningADrawingRemoveAll, linking);
    auto* linkColumn = new QVBoxLayout(linking);
    linkColumn->addWidget(m_pLinkedDimensions);
    linkColumn->addWidget(m_pRemoveLinks);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(cursor, 0, 0);
    grid->addWidget(launch, 0, 1);
    grid->addWidget(lines, 1, 0);
    grid->addWidget(palettes, 1, 1);
    grid->addWidget(linking, 2, 0, 1, 2);
    grid->addWidget(buttons, 3, 0, 1, 2);
}

void CApplicationDefaultsDlg::Load(const ApplicationDefaults& v)
{
    m_pCrossCursor->setChecked(v.crossCursor != 0);
    // A stored value that matches no button selects none of them in a fresh dialog.
    for (size_t i = 0; i < m_pStartUp.size(); ++i)
        m_pStartUp[i]->setChecked(v.windowAtStartUp == int(i));
    m_pHideLineStyles->setChecked(v.hideLineStyles != 0);
    m_pShowCursorPosition->setChecked(v.showCursorPosition != 0);
    m_pToolDisplay->setChecked(v.toolDisplay != 0);
    m_pToolSaveLocation->setChecked(v.toolSaveLocation != 0);
    m_pZoomLineWeights->setChecked(v.zoomLineWeights != 0);
    m_pLinkedDimensions->setChecked(v.linkedDimensions != 0);
    m_pRemoveLinks->setChecked(v.removeLinks != 0);
}

void CApplicationDefaultsDlg::Store(ApplicationDefaults& v) const
{
    // Flags are normalised on the way out: any nonzero value that was loaded comes back as 1.
    v.crossCursor = m_pCrossCursor->isChecked() ? 1 : 0;
    // With no button selected, windowAtStartUp keeps the value it had, so an unknown setting
    // survives an accepted dialog.
    for (size_t i = 0; i < m_pStartUp.size(); ++i)
        if (m_pStartUp[i]->isChecked())
            v.windowAtStartUp = int(i);
    v.hideLineStyles = m_pHideLineStyles->isChecked() ? 1 : 0;
    v.showCursorPosition = m_pShowCursorPosition->isChecked() ? 1 : 0;
    v.toolDisplay = m_pToolDisplay->isChecked() ? 1 : 0;
    v.toolSaveLocation = m_pToolSaveLocation->isChecked() ? 1 : 0;
    v.zoomLineWeights = m_pZoomLineWeights->isChecked() ? 1 : 0;
    v.linkedDimensions = m_pLinkedDimensions->isChecked() ? 1 : 0;
    v.removeLinks = m_pRemoveLinks->isChecked() ? 1 : 0;
}

// ---- New Document Defaults ------------------------------------------------------------------

CDocDefaultsDlg::CDocDefaultsDlg(CDefaultsDialogs::DocumentChoice& choice,
                                 std::function<bool()> editApplicationDefaults, QWidget* parent)
    : QDialog(parent), m_choice(choice), m_editApplicationDefaults(std::move(editApplicationDefaults))
{
    setWindowTitle(LoadQString(kTextNewDocumentDefaults));
    auto* save = new QGroupBox(LoadQString(kTextSaveTheFollowingCurrentSettings), this);
    auto* saveColumn = new QVBoxLayout(save);
    // Each box is filed under its DocDefault value, not its place in the column, so the tables can
    // be reordered without touching the code that reads the boxes.
    for (const DocBox& b : kSectionBoxes) {
        QCheckBox* box = Box(b.text, save);
        box->setChecked(choice.checked[size_t(b.which)]);
        saveColumn->addWidget(box);
        m_boxes[size_t(b.which)] = box;
        // The clicked signal comes from the user and not from setChecked, so UpdateOk cannot run
        // before m_pOk is set further down.
        connect(box, &QCheckBox::clicked, this, &CDocDefaultsDlg::UpdateOk);
    }
    auto* display = new QGroupBox(LoadQString(kTextDocumentDisplay), this);
    auto* displayColumn = new QVBoxLayout(display);
    for (const DocBox& b : kDisplayBoxes) {
        QCheckBox* box = Box(b.text, display);
        box->setChecked(*DisplayValue(choice, b.which) != 0);
        displayColumn->addWidget(box);
        m_boxes[size_t(b.which)] = box;
        // Unticking a display box is as much a change as ticking it, so the click itself is
        // recorded. Clicking twice, back to the first state, still counts as a change.
        connect(box, &QCheckBox::clicked, this, [this] {
            m_bApplicationChanged = true;
            UpdateOk();
        });
    }
    m_pApplication = new QPushButton(LoadQString(kTextApplicationDefaults), this);
    connect(m_pApplication, &QPushButton::clicked, this, [this] {
        // The callback may be empty, in which case the button does nothing more than refresh OK. A
        // false result leaves the flag as it was, so an earlier change is not forgotten.
        if (m_editApplicationDefaults && m_editApplicationDefaults())
            m_bApplicationChanged = true;
        UpdateOk();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDocDefaultsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(save, 0, 0, 2, 1);
    grid->addWidget(display, 0, 1);
    grid->addWidget(m_pApplication, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    // OK starts off, as the template has it.
    m_pOk->setEnabled(false);
}

// OK is available when at least one section is ticked or a change was recorded. Sections are
// judged by their present state, so unticking the last one turns OK off again unless
// m_bApplicationChanged is set. Sections ticked from the start do not enable OK by themselves,
// since this first runs after a click.
void CDocDefaultsDlg::UpdateOk()
{
    bool any = m_bApplicationChanged;
    for (const DocBox& b : kSectionBoxes)
        any = any || m_boxes[size_t(b.which)]->isChecked();
    m_pOk->setEnabled(any);
}

void CDocDefaultsDlg::accept()
{
    // Accepting is refused here as well, so a call that does not come through the OK button obeys
    // the same rule.
    if (!m_pOk->isEnabled())
        return;
    // The choice is written only at this point, so cancelling leaves it as it was.
    for (const DocBox& b : kSectionBoxes)
        m_choice.checked[size_t(b.which)] = m_boxes[size_t(b.which)]->isChecked();
    for (const DocBox& b : kDisplayBoxes)
        *DisplayValue(m_choice, b.which) = m_boxes[size_t(b.which)]->isChecked() ? 1 : 0;
    QDialog::accept();
}

bool CAppDefaultsDialogs::RunApplicationDefaults(ApplicationDefaults& values)
{
    // The dialog works on its widgets alone; values is touched only after acceptance, so a
    // cancelled dialog leaves the caller's settings unchanged.
    CApplicationDefaultsDlg dialog(m_pParent);
    dialog.Load(values);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    dialog.Store(values);
    return true;
}

bool CAppDefaultsDialogs::RunDocumentDefaults(DocumentChoice& choice, const std::function<bool()>& editApplicationDefaults)
{
    CDocDefaultsDlg dialog(choice, editApplicationDefaults, m_pParent);
    // No Store step is needed, because the dialog's accept has already written the choice by the
    // time this returns true.
    return RunModalDialog(dialog) == QDialog::Accepted;
}

// ---- Edit Field Names -----------------------------------------------------------------------

CFieldNamesDlg::CFieldNamesDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(kTextEditFieldNames));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(LoadQString(kTextField), this), 0, 0);
    grid->addWidget(new QLabel(LoadQString(kTextName), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("F1:"), this), 1, 0);
    // The first field's name is a plain label: it is shown but cannot be edited.
    m_pFirst = new QLabel(this);
    grid->addWidget(m_pFirst, 1, 1);
    // The edits begin at the second field, so edit i belongs to field i + 2 and sits in grid row i
    // + 2: edit 0 is labelled F2 and stands in row 2, below the heading and F1.
    for (int i = 0; i < kFieldCount - 1; ++i) {
        // The label's letter takes the keyboard to its field.
        auto* label = new QLabel(QStringLiteral("F&%1:").arg(i + 2), this);
        m_pEdits[size_t(i)] = new QLineEdit(this);
        label->setBuddy(m_pEdits[size_t(i)]);
        grid->addWidget(label, i + 2, 0);
        grid->addWidget(m_pEdits[size_t(i)], i + 2, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The last edit is in row kFieldCount, which makes this the first free row.
    grid->addWidget(buttons, kFieldCount + 1, 0, 1, 2);
}

// Names are counted from 0 with the label first, so names[i] goes to edit i - 1: names[3] is F4
// and fills m_pEdits[2]. GetNames reverses the same shift, and the two must stay in step.
void CFieldNamesDlg::SetNames(const std::array<QString, kFieldCount>& names)
{
    m_pFirst->setText(names[0]);
    for (int i = 1; i < kFieldCount; ++i)
        m_pEdits[size_t(i - 1)]->setText(names[size_t(i)]);
}

std::array<QString, CFieldNamesDlg::kFieldCount> CFieldNamesDlg::GetNames() const
{
    std::array<QString, kFieldCount> names;
    // Read back from the label, so the first name returns just as SetNames gave it.
    names[0] = m_pFirst->text();
    for (int i = 1; i < kFieldCount; ++i)
        names[size_t(i)] = m_pEdits[size_t(i - 1)]->text();
    return names;
}

QString CFieldNamesDlg::NotHeld() const
{
    // The edits are joined into one string so that a single check, and a single message, covers
    // them all. The first name is left out, as the user cannot change it here.
    QString typed;
    for (const QLineEdit* edit : m_pEdits)
        typed += edit->text();
    return CodePage::NotHeld(typed);
}

void CFieldNamesDlg::accept()
{
    // When characters are refused, the warning names them and the dialog stays open with the typed
    // text intact, so the user can correct it.
    const QString notHeld = NotHeld();
    if (!notHeld.isEmpty()) {
        AfxMessageBox(LoadQString(kFieldNameCharactersNotHeld).arg(notHeld), MB_OK | MB_ICONWARNING);
        return;
    }
    QDialog::accept();
}

// ---- the colour picker ----------------------------------------------------------------------

CChooseColorDlg::CChooseColorDlg(COLORREF initial, QWidget* parent) : QColorDialog(parent), m_initial(initial)
{
    setWindowTitle(LoadQString(kTextPickAColor));
    // The original-colour row is placed in the dialog's own Qt layout, which the system's native
    // picker would not show.
    setOption(QColorDialog::DontUseNativeDialog);
    // The macros take the channels out of a COLORREF, which keeps red in its lowest byte:
    // 0x000000FF is red, whereas in a QRgb the same low byte is blue.
    const QColor colour(GetRValue(initial), GetGValue(initial), GetBValue(initial));
    setCurrentColor(colour);
    auto* original = new QWidget(this);
    auto* row = new QHBoxLayout(original);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(LoadQString(kTextOriginal), original));
    auto* swatch = new QLabel(original);
    swatch->setObjectName(QStringLiteral("original"));
    swatch->setFixedSize(52, 22);
    // A label does not paint its background by default; with this on it fills itself with the
    // palette's Window colour, which is set to the original colour below.
    swatch->setAutoFillBackground(true);
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, colour);
    swatch->setPalette(pal);
    row->addWidget(swatch);
    row->addStretch(1);
    // Position 0 puts the row above the picker's own controls. The cast yields null if the
    // dialog's layout is not a box layout, and then the row is not inserted.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, original);
}

COLORREF CChooseColorDlg::GetColor() const
{
    // Only red, green and blue are passed on; a COLORREF has no room for the alpha that QColor
    // carries.
    const QColor c = currentColor();
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}
