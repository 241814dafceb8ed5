/*
 * Edits a small fill pattern: the grid window turns mouse points into cells and applies the
 * current tool to the dialog's working image, while the whole-pattern commands build a changed
 * copy and hand it to Apply. Both routes save the undo image first, then write, then call
 * RefreshFromPattern to bring the size buttons, preview and grid into line. The grid keeps no
 * pattern of its own but reads image, tool, colour and undo copy from the dialog. Monochrome
 * images store index 1 for white and 0 for black, so code that writes pixels must first test the
 * kind of image.
 */
#include "app/EditPatternDlg.h"

#include "widgets/ColorMenu.h"
#include "ids/StringIds.h"
#include "widgets/DialogText.h"
#include "widgets/PaintedWnd.h"
#include "widgets/WidgetPaint.h"
#include "app/PatternEdit.h"
#include "app/PatternOnlyMenu.h"
#include "app/PreferenceDlgs.h"
#include "document/SolvaneDoc.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr UINT kColourMenuFirst = 47000;
constexpr UINT kPatternMenuFirst = 42000;
constexpr int kSides[] = {8, 16, 32};

COLORREF ColorOf(QRgb c)
{
    return RGB(BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c)));
}

// Forces alpha to 255, so that two colours compare equal whenever their red, green and blue agree.
QRgb Opaque(QRgb c)
{
    return c | 0xFF000000;
}

}  // namespace

// ---- the grid --------------------------------------------------------------------------------

CEditPatternWnd::CEditPatternWnd(CEditPatternDlg& dialog, QWidget* parent) : CBackBufferWnd(parent), m_dialog(dialog)
{
    // All three sizes fill this side exactly: 8 cells of 24 pixels, 16 of 12 or 32 of 6 make 192.
    setFixedSize(192, 192);
    m_carried = dialog.GetCurrentColour();
}

int CEditPatternWnd::CellSize() const
{
    switch (m_dialog.GetPattern().width()) {
    case 8: return 23;
    case 16: return 11;
    default: return 5;
    }
}

void CEditPatternWnd::ResetCarriedColour()
{
    m_carried = m_dialog.GetCurrentColour();
}

// Points left of or above the grid need their own case, because integer division would turn -5 /
// 24 into 0 and hit the first cell. There is no upper limit: with 8 cells, x = 200 gives column 8,
// which the drawing tools reject and the hand takes as a distance.
QPoint CEditPatternWnd::CellAt(QPoint at) const
{
    const int pitch = CellSize() + 1;
    return QPoint(at.x() >= 0 ? at.x() / pitch : -1, at.y() >= 0 ? at.y() / pitch : -1);
}

void CEditPatternWnd::OnPaint(CDC& dc)
{
    const QColor face = palette().color(QPalette::Button);
    dc.FillSolidRect(GetClientRect(), RGB(face.red(), face.green(), face.blue()));
    // Each pixel a cell, a line of the background between cells.
    const QImage& pattern = m_dialog.GetPattern();
    const int size = CellSize();
    for (int j = 0; j < pattern.height(); ++j) {
        for (int i = 0; i < pattern.width(); ++i) {
            const int x = i * (size + 1);
            const int y = j * (size + 1);
            dc.FillSolidRect(RECT{x, y, x + size, y + size}, ColorOf(pattern.pixel(i, j)));
        }
    }
}

// The order of the branches matters. The hand also works outside the grid, so it comes before the
// range test; the eyedropper overrides the chosen tool, so it comes before flood fill and drawing.
bool CEditPatternWnd::ApplyTool(QPoint cell, Qt::KeyboardModifiers modifiers, bool atPress)
{
    QImage& pattern = m_dialog.Working();
    const int n = pattern.width();
    const int tool = m_dialog.GetTool();
    const bool alt = (modifiers & Qt::AltModifier) || KeyState().IsAltStandInDown();
    if (tool == kHand && !alt) {
        // Shifts the image saved at the press by the whole distance from the press cell, so
        // successive moves do not add up. With n = 8, a drag from column 2 to column 12 shifts by
        // 10 % 8 = 2; a drag to the left gives a negative remainder.
        if (m_dialog.GetUndo())
            pattern = ShiftPattern(*m_dialog.GetUndo(), (cell.x() - m_pressCell.x()) % n, (cell.y() - m_pressCell.y()) % n);
        m_dialog.RefreshFromPattern();
        return false;
    }
    if (cell.x() < 0 || cell.y() < 0 || cell.x() >= n || cell.y() >= n)
        return false;
    const QRgb c = Opaque(pattern.pixel(cell));
    // A press on a pixel that already has the current colour makes the whole pencil stroke erase:
    // later cells turn white whatever colour they had.
    if (atPress && c == Opaque(m_dialog.GetCurrentColour()))
        m_bEraseStroke = true;
    if (alt) {
        // With the finger, the picked colour loads only the finger; with other tools it becomes
        // the current colour too.
        if (tool != kFinger)
            m_dialog.SetCurrentColour(c);
        m_carried = c;
        return true;
    }
    if (tool == kFloodFill) {
        FloodFillPattern(pattern, cell.x(), cell.y(), m_dialog.GetCurrentColour());
        m_dialog.RefreshFromPattern();
        return true;
    }
    QRgb colour = kWhite;
    if (!(modifiers & Qt::ControlModifier)) {
        // The pixel takes the mix of the carried colour and its own, then the carried colour moves
        // towards that mix, so a stroke pulls colour along from cell to cell. Ctrl paints white
        // and leaves the carried colour as it was.
        if (tool == kFinger) {
            colour = AverageColour(m_carried, c);
            m_carried = AverageColour(colour, m_carried);
        } else {
            colour = m_bEraseStroke ? kWhite : Opaque(m_dialog.GetCurrentColour());
        }
    }
    // Must come before the test below, which decides what setPixel receives: a colour table index
    // for a monochrome image, a colour otherwise.
    PromotePattern(pattern, colour);
    if (IsMonochromePattern(pattern))
        pattern.setPixel(cell, Opaque(colour) == kWhite ? 1u : 0u);
    else
        pattern.setPixel(cell, Opaque(colour));
    m_dialog.RefreshFromPattern();
    return false;
}

void CEditPatternWnd::Press(QPoint at, Qt::KeyboardModifiers modifiers)
{
    m_currentCell = CellAt(at);
    m_pressCell = m_currentCell;
    m_bEraseStroke = false;
    // Saved before the tool runs, because the tool writes into the working image and the hand
    // shifts from this copy.
    m_dialog.SaveUndo();
    if (ApplyTool(m_currentCell, modifiers, true))
        return;
    // The states are 0 for free movement, 1 for Shift with no direction chosen yet, 2 for keeping
    // the press column and 3 for keeping the press row. Shift counts only at the press.
    m_constraint = (modifiers & Qt::ShiftModifier) ? 1 : 0;
    m_bDragging = true;
}

void CEditPatternWnd::Move(QPoint at, Qt::KeyboardModifiers modifiers)
{
    QPoint cell = CellAt(at);
    if (m_constraint == 2)
        cell.setX(m_pressCell.x());
    if (m_constraint == 3)
        cell.setY(m_pressCell.y());
    // Moves within one cell are dropped, so the finger does not blend the same pixel again at
    // every mouse event. The test follows the lock, so sliding across the locked direction is no
    // move either.
    if (cell == m_currentCell)
        return;
    m_currentCell = cell;
    if (!m_bDragging)
        return;
    // The first change of cell settles the direction: from (3, 3) to (4, 3) the row is kept, to
    // (3, 4) the column.
    if (m_constraint == 1)
        m_constraint = cell.x() != m_pressCell.x() ? 3 : 2;
    ApplyTool(cell, modifiers, false);
}

void CEditPatternWnd::Release()
{
    m_bDragging = false;
    m_bEraseStroke = false;
    m_constraint = 0;
}

void CEditPatternWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Press(event->position().toPoint(), event->modifiers());
}

void CEditPatternWnd::mouseMoveEvent(QMouseEvent* event)
{
    Move(event->position().toPoint(), event->modifiers());
}

void CEditPatternWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Release();
}

// ---- the dialog ------------------------------------------------------------------------------

CEditPatternDlg::CEditPatternDlg(const QImage& pattern, CSolvaneDoc* doc, QWidget* parent)
    : QDialog(parent), m_pDoc(doc), m_original(pattern), m_working(pattern)
{
    setWindowTitle(LoadQString(kTextEditPattern));
    auto* sizes = new QButtonGroup(this);
    const char* sizeTexts[] = {"8x8", "16x16", "32x32"};
    for (int i = 0; i < 3; ++i) {
        m_pSize[i] = new QRadioButton(QString::fromLatin1(sizeTexts[i]), this);
        // The id is the index into kSides, so the texts and kSides must keep the same order.
        sizes->addButton(m_pSize[i], i);
    }
    m_pScale = new QCheckBox(LoadQString(kTextScale), this);
    m_pScale->setChecked(true);
    auto* clear = new QPushButton(LoadQString(kTextClear), this);
    auto* fill = new QPushButton(LoadQString(kTextFill), this);
    // Black where x + y is a multiple of 3 gives diagonal lines: (0, 3), (1, 2) and (2, 1) lie on
    // one of them.
    auto* icon = new CPaintedWnd([this](CDC& dc, const RECT& r) {
        dc.FillSolidRect(r, ColorOf(palette().color(QPalette::Window).rgb()));
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if ((x + y) % 3 == 0)
                    dc.SetPixel(x, y, RGB(0, 0, 0));
    }, [this] { OnPatternIcon(); }, this);
    icon->setFixedSize(16, 15);
    auto* invert = new QPushButton(QStringLiteral("\u25D0"), this);
    auto* flipH = new QPushButton(QStringLiteral("\u2194"), this);
    auto* flipV = new QPushButton(QStringLiteral("\u2195"), this);
    auto* tools = new QButtonGroup(this);
    const char* toolTexts[] = {"\u270E", "\u261D", "\u25A7", "\u270B"};
    QPushButton* toolButtons[4];
    for (int i = 0; i < 4; ++i) {
        toolButtons[i] = new QPushButton(QString::fromUtf8(toolTexts[i]), this);
        toolButtons[i]->setCheckable(true);
        // The ids count up from kPencil, so the buttons must stand in the order of the enum.
        tools->addButton(toolButtons[i], CEditPatternWnd::kPencil + i);
    }
    toolButtons[0]->setChecked(true);
    m_pBlackAndWhite = new QPushButton(LoadQString(kTextBAndW), this);
    m_pSwatch = new CPaintedWnd([this](CDC& dc, const RECT& r) { dc.FillSolidRect(r, ColorOf(m_colour)); },
                                [this] { OnSwatch(); }, this);
    m_pSwatch->setFixedSize(26, 22);
    auto* other = new QPushButton(LoadQString(kTextOther), this);
    // The pattern repeated from the top-left corner.
    m_pPreview = new CPaintedWnd([this](CDC& dc, const RECT& r) {
        // The tile is built from the working image at each paint, so a change needs no more than
        // Invalidate.
        CBitmap tile;
        if (tile.CreateFromImage(m_working.convertToFormat(QImage::Format_RGB32)))
            TileBitmap(dc, r, tile);
    }, {}, this);
    m_pPreview->setFixedSize(50, 48);
    m_pEditor = new CEditPatternWnd(*this, this);
    m_pUndo = new QPushButton(LoadQString(kTextUndo), this);
    m_pRevert = new QPushButton(LoadQString(kTextRevert), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{clear, fill, icon, invert, flipH, flipV})
        top->addWidget(w);
    grid->addLayout(top, 0, 0, 1, 3);
    auto* left = new QVBoxLayout;
    left->addWidget(m_pPreview);
    for (QRadioButton* r : m_pSize)
        left->addWidget(r);
    left->addWidget(m_pScale);
    left->addStretch(1);
    grid->addLayout(left, 1, 0);
    grid->addWidget(m_pEditor, 1, 1);
    auto* right = new QGridLayout;
    for (int i = 0; i < 4; ++i)
        right->addWidget(toolButtons[i], i / 2, i % 2);
    right->addWidget(m_pBlackAndWhite, 2, 0, 1, 2);
    right->addWidget(m_pSwatch, 3, 0);
    right->addWidget(other, 4, 0, 1, 2);
    right->setRowStretch(5, 1);
    grid->addLayout(right, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_pRevert);
    bottom->addWidget(m_pUndo);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    grid->addLayout(bottom, 2, 0, 1, 3);

    // idClicked reports clicks by the user, so the setChecked calls in RefreshFromPattern do not
    // come back as a resize.
    connect(sizes, &QButtonGroup::idClicked, this, [this](int id) { OnResize(kSides[id]); });
    connect(clear, &QPushButton::clicked, this, &CEditPatternDlg::OnClear);
    connect(fill, &QPushButton::clicked, this, &CEditPatternDlg::OnFill);
    connect(invert, &QPushButton::clicked, this, &CEditPatternDlg::OnInvert);
    connect(flipH, &QPushButton::clicked, this, [this] { OnFlip(true); });
    connect(flipV, &QPushButton::clicked, this, [this] { OnFlip(false); });
    connect(tools, &QButtonGroup::idClicked, this, [this](int id) { SetTool(id); });
    connect(m_pBlackAndWhite, &QPushButton::clicked, this, &CEditPatternDlg::OnBlackAndWhite);
    connect(other, &QPushButton::clicked, this, &CEditPatternDlg::OnOther);
    connect(m_pUndo, &QPushButton::clicked, this, &CEditPatternDlg::OnUndo);
    connect(m_pRevert, &QPushButton::clicked, this, &CEditPatternDlg::OnRevert);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last because it uses the buttons, the preview and the grid. It starts the dialog with
    // no undo state and the size button of the given pattern checked.
    OnRevert();
}

bool CEditPatternDlg::IsScaleChecked() const
{
    return m_pScale->isChecked();
}

// The stored colour is always opaque, which OnFill relies on when it compares it with kWhite. The
// finger's carried colour does not follow; callers that want that also call ResetCarriedColour.
void CEditPatternDlg::SetCurrentColour(QRgb colour)
{
    m_colour = Opaque(colour);
    m_pSwatch->Invalidate();
}

void CEditPatternDlg::SetTool(int tool)
{
    // Clicking the finger while it is already the tool reloads it with the current colour; coming
    // from another tool keeps what it carried.
    if (tool == CEditPatternWnd::kFinger && m_tool == tool)
        m_pEditor->ResetCarriedColour();
    m_tool = tool;
}

void CEditPatternDlg::SaveUndo()
{
    m_undo = m_working.copy();
    m_pUndo->setEnabled(true);
    m_pRevert->setEnabled(true);
}

void CEditPatternDlg::RefreshFromPattern()
{
    // In an exclusive group, unchecking the checked button has no effect; it is the
    // setChecked(true) on the matching size that moves the mark.
    for (int i = 0; i < 3; ++i)
        m_pSize[i]->setChecked(m_working.width() == kSides[i]);
    m_pBlackAndWhite->setEnabled(!IsMonochromePattern(m_working));
    m_pPreview->Invalidate();
    m_pEditor->Invalidate();
}

// The changed image must be separate from m_working: if a caller altered m_working itself,
// SaveUndo would store the new state and the old one would be lost.
void CEditPatternDlg::Apply(const QImage& changed)
{
    SaveUndo();
    m_working = changed;
    RefreshFromPattern();
}

void CEditPatternDlg::OnResize(int side)
{
    // A click on the present size is ignored, so it does not use up the single undo step.
    if (side != m_working.width())
        Apply(ResizePattern(m_working, side, IsScaleChecked()));
}

void CEditPatternDlg::OnClear()
{
    Apply(ClearPattern(m_working));
}

void CEditPatternDlg::OnFill()
{
    QImage filled = m_working.copy();
    PromotePattern(filled, m_colour);
    if (IsMonochromePattern(filled))
        filled.fill(m_colour == kWhite ? 1 : 0);
    else
        filled.fill(m_colour);
    Apply(filled);
}

void CEditPatternDlg::OnInvert()
{
    Apply(InvertPattern(m_working));
}

void CEditPatternDlg::OnFlip(bool horizontally)
{
    Apply(FlipPattern(m_working, horizontally));
}

void CEditPatternDlg::OnBlackAndWhite()
{
    Apply(PatternToBlackAndWhite(m_working));
    // If an earlier colour stayed current, the next pencil stroke would pass it to PromotePattern.
    SetCurrentColour(0xFF000000);
}

void CEditPatternDlg::OnStamp(const QImage& stamp)
{
    QImage stamped = m_working.copy();
    StampPattern(stamped, stamp, m_colour);
    Apply(stamped);
}

void CEditPatternDlg::OnUndo()
{
    if (!m_undo)
        return;
    // The swap makes the undone state the new undo state, so a second Undo brings the change back.
    // The two images may differ in size, hence the full refresh.
    std::swap(*m_undo, m_working);
    RefreshFromPattern();
}

void CEditPatternDlg::OnRevert()
{
    // The undo image goes as well, so a revert cannot itself be undone.
    m_undo.reset();
    m_pUndo->setEnabled(false);
    m_working = m_original.copy();
    RefreshFromPattern();
}

void CEditPatternDlg::OnSwatch()
{
    if (!m_pDoc)
        return;
    CColorMenu menu;
    menu.Create(&m_pDoc->Tables().m_palette, kEditColorsTitle, kColourMenuFirst);
    const int chosen = menu.ChooseAtCursor(this);
    if (chosen <= 0)
        return;
    // Menu results count from 1 and palette entries from 0, so result 1 reads entry 0. If the
    // entry cannot be read, the colour stays as it was.
    PALETTEENTRY entry{};
    if (m_pDoc->Tables().m_palette.GetPaletteEntries(UINT(chosen - 1), 1, &entry) != 1)
        return;
    SetCurrentColour(qRgb(entry.peRed, entry.peGreen, entry.peBlue));
    m_pEditor->ResetCarriedColour();
}

void CEditPatternDlg::OnOther()
{
    CChooseColorDlg dialog(RGB(BYTE(qRed(m_colour)), BYTE(qGreen(m_colour)), BYTE(qBlue(m_colour))), this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    const COLORREF c = dialog.GetColor();
    // COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels are carried
    // over one by one.
    SetCurrentColour(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    m_pEditor->ResetCarriedColour();
}

void CEditPatternDlg::OnPatternIcon()
{
    if (!m_pDoc)
        return;
    CPatternOnlyMenu menu;
    menu.Create(m_pDoc->Tables().m_patterns.data(), m_pDoc->Tables().m_patternCount, kFillPatternTitle, kPatternMenuFirst);
    const UINT chosen = menu.Track(QCursor::pos(), this);
    // Pattern ids start one above the base: 42001 is pattern 0. A result of 0 falls out here too.
    if (chosen <= kPatternMenuFirst)
        return;
    Dib dib;
    const int index = int(chosen - kPatternMenuFirst - 1);
    // An index past the count, or a pattern that does not unpack, ends here without touching the
    // undo state.
    if (index < m_pDoc->Tables().m_patternCount && m_pDoc->Tables().m_patterns[size_t(index)].Unpack(dib)) {
        const QImage stamp = PatternFromDib(dib);
        if (!stamp.isNull())
            OnStamp(stamp);
    }
}

void CEditPatternDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Z && (event->modifiers() & Qt::ControlModifier)) {
        OnUndo();
        return;
    }
    QDialog::keyPressEvent(event);
}
