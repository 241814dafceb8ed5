/*
 * Builds a fixed grid of picture buttons and keeps their look in step with the command route.
 * CreateButtons fills the palette once and fixes its size. A click runs the button's command
 * through the router and then calls UpdateButtons, which asks the router about each button through
 * a CButtonCmdUI. The command id travels with the button as its "command" property, so updates
 * need no separate table.
 */
#include "app/PaletteToolBar.h"

#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/Resources.h"
#include "platform/ResourcePicture.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

namespace {

// The pictures' button-face grey, shown in the desktop's button colour.
constexpr QRgb kPictureFace = qRgb(192, 192, 192);

// The update record of one button: the handler's state onto the button.
class CButtonCmdUI : public CCmdUI {
public:
    CButtonCmdUI(UINT id, QToolButton* button) : CCmdUI(id), m_pButton(button) { m_pOther = button; }
    void Enable(bool on) override
    {
        CCmdUI::Enable(on);
        // Only a real change reaches the widget, so repeated updates cause no needless repaints.
        if (m_pButton->isEnabled() != on)
            m_pButton->setEnabled(on);
    }
    void SetCheck(int check) override
    {
        CCmdUI::SetCheck(check);
        // Qt ignores setChecked on a button that is not checkable, so this has to come first.
        m_pButton->setCheckable(true);
        if (m_pButton->isChecked() != (check != 0))
            m_pButton->setChecked(check != 0);
    }
    void SetRadio(bool on) override
    {
        CCmdUI::SetRadio(on);
        SetCheck(on ? 1 : 0);
    }

private:
    QToolButton* m_pButton;
};

}  // namespace

CPaletteToolBar::CPaletteToolBar(const CCommandRouter& router, UINT barId, QWidget* parent)
    : QWidget(parent), m_router(router), m_barId(barId)
{
}

CPaletteToolBar::~CPaletteToolBar() = default;

bool CPaletteToolBar::CreateButtons(std::span<const Button> buttons, int columns)
{
    // At least one column, since the layout and GetRows divide by m_columns.
    m_columns = std::max(columns, 1);
    const QColor face = palette().color(QPalette::Button);
    for (const Button& b : buttons) {
        QImage image = ReadResourcePng(QStringLiteral(":/bitmaps/%1.png").arg(b.image));
        if (image.isNull() || image.width() != kImageWidth || image.height() != kImageHeight)
            return false;
        // In this format a scan line is a row of QRgb with alpha 255, so pixels compare directly
        // with kPictureFace.
        image = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (row[x] == kPictureFace)
                    row[x] = face.rgb();
        }
        const int index = int(m_buttons.size());
        auto* button = new QToolButton(this);
        button->setIcon(QIcon(QPixmap::fromImage(image)));
        button->setIconSize(QSize(kImageWidth, kImageHeight));
        button->setAutoRaise(false);
        // With 4 columns, button 5 lands in column 1, row 1: x = 1 + 27 = 28, y = 1 + 24 = 25.
        button->setGeometry(kBorder + (index % m_columns) * kButtonWidth, kBorder + (index / m_columns) * kButtonHeight,
                            kButtonWidth, kButtonHeight);
        button->setToolTip(LoadQString(b.command));
        button->setProperty("command", b.command);
        const UINT command = b.command;
        connect(button, &QToolButton::clicked, this, [this, command] {
            m_router.Execute(command);
            // A pressed look is the view's to give, not the click's.
            UpdateButtons();
        });
        m_buttons.push_back(button);
    }
    setFixedSize(sizeHint());
    hide();
    return true;
}

int CPaletteToolBar::GetRows() const
{
    // Rounds up, so a part-filled row counts: 7 buttons in 3 columns give (7 + 2) / 3 = 3.
    return (int(m_buttons.size()) + m_columns - 1) / m_columns;
}

UINT CPaletteToolBar::GetButtonCommand(int index) const
{
    return m_buttons[size_t(index)]->property("command").toUInt();
}

void CPaletteToolBar::UpdateButtons()
{
    for (QToolButton* button : m_buttons) {
        CButtonCmdUI ui(button->property("command").toUInt(), button);
        ui.DoUpdate(m_router, true);
    }
}

QSize CPaletteToolBar::sizeHint() const
{
    // A single short row narrows the palette: 3 buttons with 5 columns allowed give 3 * 27 + 2 =
    // 83 pixels.
    const int columns = std::min<int>(m_columns, int(m_buttons.size()));
    return QSize(columns * kButtonWidth + 2 * kBorder, GetRows() * kButtonHeight + 2 * kBorder);
}
