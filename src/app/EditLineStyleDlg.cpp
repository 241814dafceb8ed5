/*
 * Edits a copy of one dash entry and writes it back only on OK. In the copy, byte 0 counts the
 * segments and the bytes after it hold their lengths in points, dashes at odd indices and gaps at
 * even ones. The editor changes the dialog's m_working through a reference and reports by
 * callbacks, which repaint the tick strip and the sample. The painters read m_working and m_units
 * when they run, so a change needs only an Invalidate to show.
 */
#include "app/EditLineStyleDlg.h"

#include "platform/CodePage.h"
#include "ids/StringIds.h"
#include "platform/DC.h"
#include "platform/Pen.h"
#include "platform/Resources.h"
#include "render/GDI.h"
#include "widgets/PaintedWnd.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <cstring>

namespace {

constexpr int kScale = CEditLineStyleWnd::kPixelsPerPoint;

DashWorkingCopy CopyOf(const DashStyle& entry)
{
    DashWorkingCopy copy{};
    std::memcpy(copy.data(), &entry, sizeof(DashStyle));
    // A drag can fill these two extra bytes for a while; until then they hold the end mark.
    copy[16] = copy[17] = 0xFF;
    return copy;
}

COLORREF ColorOf(const QColor& color)
{
    return RGB(BYTE(color.red()), BYTE(color.green()), BYTE(color.blue()));
}

// A mark rising from the base line up to row top, both rows included.
void VerticalLine(CDC& dc, int x, int top, int base)
{
    // LineTo leaves out its end point, so the line aims one row past top.
    dc.MoveTo(x, base);
    dc.LineTo(x, top - 1);
}

// The ruler at the editor's scale: inches (a mark every 1/16 inch, labelled
// at halves) or centimetres (a mark every millimetre, labelled at whole
// centimetres), marks rising from the base line.
void PaintRuler(CDC& dc, const RECT& r, int units)
{
    dc.FillSolidRect(r, RGB(192, 192, 192));
    CGDIStockObject pen(&dc, BLACK_PEN);
    const int base = 19;
    dc.MoveTo(1, base);
    dc.LineTo(342, base);
    LOGFONTA lf;
    lf.lfHeight = -8;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    CFont font;
    font.CreateFontIndirect(&lf);
    CGDIObject<CFont> selectedFont(&dc, &font);
    CGDITextAlign align(&dc, TA_LEFT | TA_BASELINE);
    CGDIBackMode mode(&dc, TRANSPARENT);
    CGDITextColor ink(&dc, RGB(0, 0, 0));
    // The labels are Western text whatever the system code page.
    const int codePage = dc.SetTextCodePage(CodePage::Western);
    const auto label = [&dc](int x, int y, std::string_view text) { dc.TextOut(x, y, text.data(), int(text.size())); };
    if (units == 0) {
        for (int k = 0; k <= 24; ++k) {
            // A sixteenth of an inch is 4.5 points, so 13.5 pixels means three pixels a point. The
            // factor is written out here, while the centimetre marks use kScale, so a new scale
            // must change both. Each mark is rounded from the origin, so errors do not add up: k =
            // 1 gives 1 + 14 = 15, k = 16 gives 1 + 216 = 217.
            const int x = 1 + int(std::lround(k * 13.5));
            // The coarsest division that fits picks the height: k = 8, a half inch, starts at row
            // 9, and k = 5 at row 16.
            const int top = k % 16 == 0 ? 7 : k % 8 == 0 ? 9 : k % 4 == 0 ? 13 : k % 2 == 0 ? 15 : 16;
            VerticalLine(dc, x, top, base);
            if (k % 8 == 0) {
                // Byte BD is the one-half sign in the Western code page. k stops at 24, so k / 8
                // stays within 0 to 3.
                static const char* labels[] = {"0", "\xBD", "1", "1\xBD"};
                label(x + 2, top + 2, labels[k / 8]);
            }
        }
    } else {
        for (int k = 0; k <= 40; ++k) {
            const int x = 1 + int(std::lround(k * 72.0 / 25.4 * kScale));
            const int top = k % 10 == 0 ? 7 : k % 5 == 0 ? 13 : 16;
            VerticalLine(dc, x, top, base);
            if (k % 10 == 0)
                label(x + 2, top + 2, std::to_string(k / 10));
        }
    }
    dc.SetTextCodePage(codePage);
}

// The segment boundaries: a tick across the strip at the end of each length.
void PaintTicks(CDC& dc, const RECT& r, const DashWorkingCopy& style, COLORREF ink)
{
    dc.FillSolidRect(r, RGB(255, 255, 255));
    int sum = 0;
    for (int j = 1; j <= DashCount(style); ++j) {
        sum += style[size_t(j)];
        // Ticks stand at running sums: lengths 4 and 2 put them at 4 x kScale and 6 x kScale.
        dc.FillSolidRect(RECT{r.left + kScale * sum, r.top, r.left + kScale * sum + 1, r.bottom}, ink);
    }
}

// The line the style gives at a pixel per point, across the strip's middle.
void PaintSample(CDC& dc, const RECT& r, const DashWorkingCopy& style, COLORREF ink)
{
    dc.FillSolidRect(r, RGB(255, 255, 255));
    const int y = r.top + (r.bottom - r.top) / 2;
    const int n = std::min(DashCount(style), CEditLineStyleWnd::kMaxCount);
    // Without a length above 0 the loop below would never move x. Such a style is shown as a solid
    // line.
    if (n == 0 || DashTotal(style) == 0) {
        dc.FillSolidRect(RECT{r.left, y, r.right, y + 1}, ink);
        return;
    }
    // i runs from 1 to n and starts again at 1. With an odd n the last dash meets the first:
    // lengths 6, 3, 2 draw 6 on, 3 off, then 8 on.
    for (int x = r.left, i = 1; x < r.right; i = i % n + 1) {
        const int length = style[size_t(i)];
        if (i % 2 == 1)
            dc.FillSolidRect(RECT{x, y, std::min(x + length, int(r.right)), y + 1}, ink);
        x += length;
    }
}

}  // namespace

CEditLineStyleDlg::CEditLineStyleDlg(DashStyle& entry, QWidget* parent)
    : QDialog(parent), m_entry(entry), m_working(CopyOf(entry))
{
    setWindowTitle(LoadQString(kTextEditDashedLineStyle));
    m_pInch = new QRadioButton(LoadQString(kTextInch), this);
    m_pCentimetre = new QRadioButton(QStringLiteral("cm"), this);
    m_pInch->setChecked(true);
    m_pRuler = new CPaintedWnd([this](CDC& dc, const RECT& r) { PaintRuler(dc, r, m_units); }, {}, this);
    m_pRuler->setFixedSize(351, 21);
    m_pTicks = new CPaintedWnd([this](CDC& dc, const RECT& r) {
        PaintTicks(dc, r, m_working, ColorOf(palette().color(QPalette::ButtonText)));
    }, {}, this);
    m_pTicks->setFixedSize(342, 6);
    // The editor keeps a reference to m_working, so a new pattern must be assigned into that
    // member. It is as wide as the tick strip, so a segment end has the same x in both.
    m_pEditor = new CEditLineStyleWnd(m_working, this);
    m_pEditor->setFixedSize(342, 66);
    m_pSample = new CPaintedWnd([this](CDC& dc, const RECT& r) {
        PaintSample(dc, r, m_working, ColorOf(palette().color(QPalette::ButtonText)));
    }, {}, this);
    m_pSample->setFixedSize(342, 14);
    m_pWhite = new QLabel(LoadQString(kTextWhite), this);
    m_pDraw = new QLabel(LoadQString(kTextDraw), this);
    m_pBlack = new QLabel(LoadQString(kTextBlack), this);
    // Hidden until the pointer first moves over the editor and m_onLabels reports a half.
    for (QLabel* label : {m_pWhite, m_pDraw, m_pBlack})
        label->setVisible(false);
    m_pRevert = new QPushButton(LoadQString(kTextEditLineStyleRevert), this);
    m_pRevert->setEnabled(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEditLineStyleDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pInch, 0, 0);
    grid->addWidget(m_pCentimetre, 1, 0);
    grid->addWidget(m_pRuler, 0, 1, 2, 1);
    grid->addWidget(m_pTicks, 2, 1);
    auto* labels = new QVBoxLayout;
    labels->addWidget(m_pWhite);
    labels->addWidget(m_pDraw);
    labels->addWidget(m_pBlack);
    grid->addLayout(labels, 3, 0);
    grid->addWidget(m_pEditor, 3, 1);
    grid->addWidget(new QLabel(LoadQString(kTextSample), this), 4, 0);
    grid->addWidget(m_pSample, 4, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_pRevert);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    grid->addLayout(bottom, 5, 0, 1, 2);

    connect(m_pInch, &QRadioButton::clicked, this, [this] { OnUnits(0); });
    connect(m_pCentimetre, &QRadioButton::clicked, this, [this] { OnUnits(1); });
    connect(m_pRevert, &QPushButton::clicked, this, &CEditLineStyleDlg::OnRevert);
    m_pEditor->m_onStyleChanged = [this] {
        m_pTicks->Invalidate();
        m_pSample->Invalidate();
    };
    m_pEditor->m_onLabels = [this](bool upper, bool dragging) {
        // While dragging, the white or black label stays as it was and only the draw label is
        // added.
        if (!dragging) {
            m_pWhite->setVisible(upper);
            m_pBlack->setVisible(!upper);
        }
        m_pDraw->setVisible(dragging);
    };
    m_pEditor->m_onDragEnd = [this] { UpdateRevertButton(); };
}

void CEditLineStyleDlg::OnUnits(int units)
{
    m_units = units;
    m_pRuler->Invalidate();
}

void CEditLineStyleDlg::UpdateRevertButton()
{
    m_pRevert->setEnabled(std::memcmp(m_working.data(), &m_entry, sizeof(DashStyle)) != 0);
}

void CEditLineStyleDlg::OnRevert()
{
    m_working = CopyOf(m_entry);
    // The editor caches the total length, which the assignment above has made stale.
    m_pEditor->RecalcTotal();
    m_pEditor->Invalidate();
    m_pTicks->Invalidate();
    m_pSample->Invalidate();
    UpdateRevertButton();
}

void CEditLineStyleDlg::accept()
{
    std::memcpy(&m_entry, m_working.data(), sizeof(DashStyle));
    QDialog::accept();
}
