#pragma once
// The Resize palette: exact values typed for the object being edited. It
// only hosts the controls (an absolute/relative switch, a title, six
// labelled value fields, the position fields, Select Pt. and Apply); the
// active drawing view fills them at each idle update, reads a field when
// it is left and applies the values. The palette is collapsed when it is
// created, so the position fields are never shown.

#include "app/DialogBarCmdUI.h"
#include "platform/Win32.h"

#include <QWidget>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class CCommandRouter;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CResizePalette : public QWidget {
    Q_OBJECT
public:
    // Control id of the palette.
    static constexpr UINT kBarId = 20004;
    // The controls of the position block, hidden by the collapse.
    static constexpr UINT kPositionLabel = 1163;
    static constexpr UINT kXLabel = 1164;
    static constexpr UINT kYLabel = 1165;
    // How far the collapse moves the buttons up, in pixels.
    static constexpr int kCollapseOffset = 50;

    explicit CResizePalette(const CCommandRouter& router, QWidget* parent = nullptr);
    ~CResizePalette() override;

    // Builds the controls and collapses the layout; the palette is left
    // hidden.
    bool Create();

    // Expanded to collapsed or back: Select Pt. and Apply move by the
    // offset, the bar's height with them, and the position block shows or
    // hides.
    void ToggleLayout();
    bool IsExpanded() const { return m_bExpanded; }

    // A control by its id; null for an id the palette does not have.
    QWidget* GetControl(UINT id) const;
    QLineEdit* GetField(int index) const { return m_fields[size_t(index)]; }

    // The active view's state onto the controls.
    void UpdateControls();

    // A value field was left: the view reads its text.
    void OnFieldLeft(UINT id);
    // Enter in the palette: with Apply enabled, the field being typed in is
    // read, the values are applied, the controls are brought up to date
    // and the caret stays in the field. False (nothing done) while Apply is
    // disabled.
    bool OnEnter(QWidget* focus);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Place(QWidget* control, UINT id, int x, int y, int w, int h);
    // Widens the labels' column, and the palette with it, until every
    // label shown holds its whole text in the palette's font (whose letters
    // may be wider than the dialog units were laid out for); it never
    // narrows again, so the palette does not jump between objects.
    void FitLabels();

    const CCommandRouter& m_router;
    std::function<void(UINT, const QString&)> m_reader;
    bool m_bExpanded = true;
    bool m_bEntering = false;
    int m_height = 0;
    int m_labelsWider = 0;   // pixels the labels' column has grown by
    QRadioButton* m_pAbsolute = nullptr;
    QRadioButton* m_pRelative = nullptr;
    QPushButton* m_pSelectPoint = nullptr;
    QPushButton* m_pApply = nullptr;
    std::array<QLineEdit*, 8> m_fields{};
    std::vector<std::pair<UINT, QWidget*>> m_all;
    DialogBarControls m_controls;
};
