#pragma once
// The content of the ribbon's "Properties" tab: the current drawing
// attributes as sample swatches (fill, parallel fill and pen, each with its
// opacity; line width, line style, end marks) and the size and position
// fields of the selection. It keeps no attribute logic: every click and
// field edit goes through the command route to the active drawing view, and
// on idle, while the window is shown, the route's update handlers enable the
// controls, fill the fields and refresh the samples.
//
// The controls are placed from a layout in dialog units and then rescaled so
// that the reference control's extent is 116 by 89 pixels, whatever the
// dialog font: the pixel layout does not depend on the font.

#include "app/DialogBarCmdUI.h"
#include "platform/Win32.h"

#include <QString>
#include <QWidget>

#include <vector>

class CAttribSettingsWnd;
class CCommandRouter;
class CEndmarksWnd;
class CLineWidthWnd;
class CRibbonBar;
class CShowBmpWnd;

class CRibbonProperties : public QWidget {
    Q_OBJECT
public:
    // The reference control whose size is the divisor of the rescaling.
    static constexpr UINT kResizerId = 1228;
    // The three attribute swatches' sample rectangle in direct mode.
    static constexpr RECT kSwatchSample{5, 5, 27, 17};

    // One control of the layout: id, rectangle in dialog units, shown or not.
    struct ControlDef {
        UINT id;
        int x, y, width, height;
        bool visible;
    };
    static const std::vector<ControlDef>& Layout();
    // The controls' pixel rectangles for the dialog font's base units: the
    // dialog-unit rectangles in pixels, rescaled so that the reference
    // control spans 116 by 89 pixels. The reference control keeps its
    // unscaled rectangle.
    static std::vector<std::pair<UINT, RECT>> ScaledRects(int baseUnitX, int baseUnitY);

    CRibbonProperties(CRibbonBar& owner, CCommandRouter& router);
    ~CRibbonProperties() override;

    // Makes the controls and attaches the sample windows; false when one
    // cannot be made (the ribbon then fails too).
    bool CreateInRibbon();

    QWidget* GetControl(UINT id) const;
    CAttribSettingsWnd* GetSample(UINT id) const;
    // The idle update of the controls, while the window is shown.
    void UpdateControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Forward(UINT id);
    void OnFieldLeft(UINT id);

    CRibbonBar& m_owner;
    CCommandRouter& m_router;
    std::vector<std::pair<UINT, QWidget*>> m_all;
    DialogBarControls m_controls;
};
