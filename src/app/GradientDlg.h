#pragma once
// Edit Gradient: one gradient of the drawing's gradient table, its type
// (linear or radial), its colour stops, the angle of a linear gradient and
// the centre of a radial one. A large preview shows the gradient under
// edit; the stop strip below it shows the gradient from left to right over
// a row of square markers, one per stop, with which stops are added, moved,
// deleted and recoloured.
//
// The dialog edits a private copy and writes it into the caller's gradient
// (the target) on OK, on Apply to selected (new gradients), or live while
// Preview is on (gradients already in the drawing); Cancel puts back what
// the target held when the dialog opened.

#include "kernel/GradientPack.h"
#include "platform/BackBufferWnd.h"
#include "platform/Win32.h"

#include <QDialog>
#include <QImage>

class CGradientDlg;
class CSolvaneDoc;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TrackClock;

// The stop strip: the band painted with the gradient from its first stop at
// the left end to its last at the right end, over a row of markers.
class CGradientEditWnd : public CBackBufferWnd {
    Q_OBJECT
public:
    // A press released sooner than this counts as a click (the colour
    // dialog); a later release ends a drag.
    static constexpr DWORD kClickTime = 500;

    explicit CGradientEditWnd(CGradientDlg& dialog, QWidget* parent = nullptr);

    // The marker square of a stop; an index outside the stops raises
    // CInvalidArgException.
    RECT GetMarkerRect(int index) const;
    // The first stop whose marker holds the point (right and bottom edges
    // outside), else -1.
    int HitTestMarker(POINT p) const;
    // Gap k of 0 .. n (n stops): the marker row between the marker before it
    // (or the band's left end) and the marker after it (or the right end).
    RECT GetGapRect(int gap) const;
    // The first gap holding the point, or -1 when none does or that gap has
    // no room for a marker.
    int HitTestGap(POINT p) const;
    // The dragged stop follows the pointer between its neighbours.
    void MoveStopTo(int x);

    // The left button and the mouse as the window receives them (tests call
    // them directly).
    void OnLButtonDown(POINT p);
    void OnMouseMove(POINT p);
    void OnLButtonUp(POINT p);

    // Paints the strip into its buffer, as the window shows it.
    void Render();
    // The picture the window shows: new stops take their colour from it.
    const QImage& GetBuffer() const { return m_buffer; }
    int GetDragIndex() const { return m_dragIndex; }
    // The band's ends and the marker side, in pixels.
    int BandLeft() const;
    int BandRight() const;
    int Margin() const;
    // Where press times are read (the real clock unless a test sets one).
    void SetClock(const TrackClock* clock);

protected:
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int MarkerCentre(int index) const;
    void Paint(CDC& dc, const RECT& client) const;

    CGradientDlg& m_dialog;
    const TrackClock* m_pClock;
    DWORD m_pressTime = 0;
    QImage m_buffer;
    int m_dragIndex = -1;
    int m_leftLimit = 0;
    int m_rightLimit = 0;
    bool m_bMoving = false;
};

// The preview: the gradient under edit over the whole window; a press or
// drag in it moves the centre of a radial gradient.
class CGradientPreviewWnd : public CBackBufferWnd {
    Q_OBJECT
public:
    explicit CGradientPreviewWnd(CGradientDlg& dialog, QWidget* parent = nullptr);

    // The centre of a radial gradient at the point, as fractions of the
    // window from its middle; nothing for a linear gradient.
    void SetCentreFromPoint(int x, int y);

    void OnLButtonDown(POINT p);
    void OnMouseMove(POINT p);
    void OnLButtonUp(POINT p);

    // Paints the preview into an image of the window's size.
    QImage Render() const;

protected:
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Paint(CDC& dc, const RECT& client) const;

    CGradientDlg& m_dialog;
    bool m_bCapture = false;
};

class CGradientDlg : public QDialog {
    Q_OBJECT
public:
    // What the dialog returns when Apply to selected closed it: the new
    // gradient is then also applied to the selection.
    static constexpr int kApplyToSelected = 41216;
    static constexpr double kMinAngle = -10000.0;
    static constexpr double kMaxAngle = 10000.0;

    // The target is an entry of the drawing's gradient table. An existing
    // gradient (already in the drawing's menus) offers Preview; a new one
    // offers Apply to selected and is titled "New Gradient".
    CGradientDlg(CSolvaneDoc* doc, CGradientPack* target, bool existing, QWidget* parent = nullptr);

    // The gradient on display and under edit: the private copy, or the
    // target itself while Preview is on.
    CGradientPack& Current() { return *m_pCurrent; }
    const CGradientPack& Current() const { return *m_pCurrent; }
    bool IsExisting() const { return m_bExisting; }

    // Repaints the strip and the preview at once, and the drawing's views
    // while Preview is on.
    void OnGradientChanged();
    // Linear: the rotation shown, the centre hint hidden; radial: the
    // reverse. Then repaints.
    void UpdateTypeControls();
    void OnPreview(bool on);
    void OnTypeChanged(int index);
    void OnRotationChanged(const QString& text);
    void OnApplyToSelected();
    // OK: the rotation checked, the target given the result.
    void accept() override;
    // Cancel, Esc and the close box: the target as it was.
    void reject() override;

    CGradientEditWnd* GetStrip() const { return m_pStrip; }
    CGradientPreviewWnd* GetPreview() const { return m_pPreview; }

    QComboBox* m_pType;
    QLineEdit* m_pRotation;
    QLabel* m_pRotationLabel;
    QLabel* m_pCentreHint;
    QCheckBox* m_pPreviewBox;
    QPushButton* m_pApply;

private:
    // The rotation edit into the current gradient's angle; false, with the
    // message shown and the edit focused, for text that is no number or a
    // number out of range.
    bool SaveData();

    CSolvaneDoc* m_pDoc;
    CGradientPack m_backup;
    CGradientPack m_working;
    CGradientPack* m_pTarget;
    CGradientPack* m_pCurrent;
    bool m_bPreviewing = false;
    bool m_bExisting;
    CGradientEditWnd* m_pStrip;
    CGradientPreviewWnd* m_pPreview;
};
