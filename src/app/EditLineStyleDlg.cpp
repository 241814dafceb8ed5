#include "app/EditLineStyleDlg.h"

#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <cstring>

namespace {

// The captions, from the string tables.
constexpr UINT kTextEditDashedLineStyle = 10270;
constexpr UINT kTextInch = 10271;
constexpr UINT kTextWhite = 10272;
constexpr UINT kTextDraw = 10273;
constexpr UINT kTextBlack = 10274;
constexpr UINT kTextRevert = 10275;
constexpr UINT kTextSample = 10276;

constexpr int kScale = CEditLineStyleWnd::kPixelsPerPoint;

DashWorkingCopy CopyOf(const DashStyle& entry)
{
    DashWorkingCopy copy{};
    std::memcpy(copy.data(), &entry, sizeof(DashStyle));
    copy[16] = copy[17] = 0xFF;
    return copy;
}

// A child that paints through a function.
class PaintedStrip : public QWidget {
public:
    PaintedStrip(std::function<void(QPainter&, const QRect&)> paint, QWidget* parent)
        : QWidget(parent), m_paint(std::move(paint))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_paint(p, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> m_paint;
};

// The ruler at the editor's scale: inches (a mark every 1/16 inch, labelled
// at halves) or centimetres (a mark every millimetre, labelled at whole
// centimetres), marks rising from the base line.
void PaintRuler(QPainter& p, const QRect& r, int units)
{
    p.fillRect(r, QColor(192, 192, 192));
    p.setPen(Qt::black);
    const int base = 19;
    p.drawLine(1, base, 341, base);
    QFont font = p.font();
    font.setPixelSize(8);
    p.setFont(font);
    if (units == 0) {
        for (int k = 0; k <= 24; ++k) {
            const int x = 1 + int(std::lround(k * 13.5));
            const int top = k % 16 == 0 ? 7 : k % 8 == 0 ? 9 : k % 4 == 0 ? 13 : k % 2 == 0 ? 15 : 16;
            p.drawLine(x, base, x, top);
            if (k % 8 == 0) {
                static const char* labels[] = {"0", "\u00BD", "1", "1\u00BD"};
                p.drawText(x + 2, top + 2, QString::fromUtf8(labels[k / 8]));
            }
        }
    } else {
        for (int k = 0; k <= 40; ++k) {
            const int x = 1 + int(std::lround(k * 72.0 / 25.4 * kScale));
            const int top = k % 10 == 0 ? 7 : k % 5 == 0 ? 13 : 16;
            p.drawLine(x, base, x, top);
            if (k % 10 == 0)
                p.drawText(x + 2, top + 2, QString::number(k / 10));
        }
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
    m_pRuler = new PaintedStrip([this](QPainter& p, const QRect& r) { PaintRuler(p, r, m_units); }, this);
    m_pRuler->setFixedSize(351, 21);
    m_pTicks = new PaintedStrip([this](QPainter& p, const QRect& r) {
        p.fillRect(r, Qt::white);
        p.setPen(palette().color(QPalette::ButtonText));
        int sum = 0;
        for (int j = 1; j <= DashCount(m_working); ++j) {
            sum += m_working[size_t(j)];
            p.drawLine(r.left() + kScale * sum, r.top(), r.left() + kScale * sum, r.bottom());
        }
    }, this);
    m_pTicks->setFixedSize(342, 6);
    m_pEditor = new CEditLineStyleWnd(m_working, this);
    m_pEditor->setFixedSize(342, 66);
    m_pSample = new PaintedStrip([this](QPainter& p, const QRect& r) {
        p.fillRect(r, Qt::white);
        const QColor ink = palette().color(QPalette::ButtonText);
        const int y = r.top() + r.height() / 2;
        const int n = std::min(DashCount(m_working), CEditLineStyleWnd::kMaxCount);
        if (n == 0 || DashTotal(m_working) == 0) {
            p.fillRect(r.left(), y, r.width(), 1, ink);
            return;
        }
        for (int x = r.left(), i = 1; x < r.right(); i = i % n + 1) {
            const int length = m_working[size_t(i)];
            if (i % 2 == 1)
                p.fillRect(x, y, std::min(length, r.right() - x), 1, ink);
            x += length;
        }
    }, this);
    m_pSample->setFixedSize(342, 14);
    m_pWhite = new QLabel(LoadQString(kTextWhite), this);
    m_pDraw = new QLabel(LoadQString(kTextDraw), this);
    m_pBlack = new QLabel(LoadQString(kTextBlack), this);
    for (QLabel* label : {m_pWhite, m_pDraw, m_pBlack})
        label->setVisible(false);
    m_pRevert = new QPushButton(LoadQString(kTextRevert), this);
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
        m_pTicks->update();
        m_pSample->update();
    };
    m_pEditor->m_onLabels = [this](bool upper, bool dragging) {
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
    m_pRuler->update();
}

void CEditLineStyleDlg::UpdateRevertButton()
{
    m_pRevert->setEnabled(std::memcmp(m_working.data(), &m_entry, sizeof(DashStyle)) != 0);
}

void CEditLineStyleDlg::OnRevert()
{
    m_working = CopyOf(m_entry);
    m_pEditor->RecalcTotal();
    m_pEditor->update();
    m_pTicks->update();
    m_pSample->update();
    UpdateRevertButton();
}

void CEditLineStyleDlg::accept()
{
    std::memcpy(&m_entry, m_working.data(), sizeof(DashStyle));
    QDialog::accept();
}
