#pragma once
// The Show Size palette: four read-only lines with the live size and
// position of what is being drawn or dragged. The lines are the active
// view's; the palette takes them at each idle update (which also runs
// while a drag's tracking loop waits for the mouse).

#include "app/DialogBarCmdUI.h"
#include "platform/Win32.h"

#include <QWidget>

#include <array>

class CCommandRouter;
class QLabel;

class CShowSizePalette : public QWidget {
    Q_OBJECT
public:
    // Control id of the palette.
    static constexpr UINT kBarId = 20005;

    explicit CShowSizePalette(const CCommandRouter& router, QWidget* parent = nullptr);
    ~CShowSizePalette() override;

    // Lays out the four lines: 41165 and 41166 in the left column, 41167
    // and 41168 in the right. The palette is left hidden.
    bool Create();

    // Size line k (0 to 3) as the palette shows it.
    QString GetLine(int line) const;

    // Takes the active view's lines; without a view the lines keep their
    // last texts.
    void UpdateLines();

    QSize sizeHint() const override;

private:
    const CCommandRouter& m_router;
    std::array<QLabel*, 4> m_lines{};
    DialogBarControls m_controls;
};
