#include "app/ShowSizePalette.h"

#include "ids/CommandIds.h"
#include "platform/CommandRouter.h"

#include <QLabel>

namespace {

// Dialog units at the palettes' 6 x 13 base units: 1.5 pixels across and
// 1.625 down.
int DluX(int x)
{
    return x * 6 / 4;
}
int DluY(int y)
{
    return y * 13 / 8;
}

constexpr int kTemplateWidth = 130;
constexpr int kTemplateHeight = 22;
constexpr int kBorder = 1;

}  // namespace

CShowSizePalette::CShowSizePalette(const CCommandRouter& router, QWidget* parent) : QWidget(parent), m_router(router)
{
}

CShowSizePalette::~CShowSizePalette() = default;

bool CShowSizePalette::Create()
{
    // Left column first: lines 0 and 1, then lines 2 and 3 to the right.
    static constexpr struct {
        int x;
        int y;
    } places[4] = {{4, 2}, {4, 12}, {66, 2}, {66, 12}};
    for (int k = 0; k < 4; ++k) {
        auto* line = new QLabel(this);
        line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        line->setGeometry(kBorder + DluX(places[k].x), kBorder + DluY(places[k].y), DluX(60), DluY(8));
        m_lines[size_t(k)] = line;
        m_controls.emplace_back(kCmdSizeFieldFirst + UINT(k), line);
    }
    setFixedSize(sizeHint());
    hide();
    return true;
}

QSize CShowSizePalette::sizeHint() const
{
    return QSize(DluX(kTemplateWidth) + 2 * kBorder, DluY(kTemplateHeight) + 2 * kBorder);
}

QString CShowSizePalette::GetLine(int line) const
{
    const QLabel* label = m_lines[size_t(line & 3)];
    return label ? label->text() : QString();
}

void CShowSizePalette::UpdateLines()
{
    // Read-only texts: a missing handler leaves them as they are.
    UpdateDialogBarControls(m_controls, m_router, false);
}
