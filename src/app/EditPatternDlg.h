#pragma once
// Edit Pattern: one fill pattern of 8, 16 or 32 pixels, monochrome or
// colour, edited in an enlarged grid (CEditPatternWnd) with a pencil, a
// blending finger, a flood fill and a shifting hand (an eyedropper with
// Alt), whole-pattern operations, a current colour from the drawing's
// palette or the colour chooser, a tiled preview, one level of undo (which
// toggles) and revert.

#include "platform/BackBufferWnd.h"
#include "platform/Win32.h"

#include <QDialog>
#include <QImage>

#include <optional>

class CEditPatternDlg;
class CPaintedWnd;
class CSolvaneDoc;
class QAbstractButton;
class QCheckBox;
class QPushButton;
class QRadioButton;

// The pixel grid: cells of 23, 11 or 5 pixels a pitch of one more apart.
class CEditPatternWnd : public CBackBufferWnd {
    Q_OBJECT
public:
    enum { kPencil = 1112, kFinger = 1113, kFloodFill = 1114, kHand = 1115 };

    explicit CEditPatternWnd(CEditPatternDlg& dialog, QWidget* parent = nullptr);

    int CellSize() const;
    // The press, moves and release at client points (what the mouse gives;
    // tests call them directly).
    void Press(QPoint at, Qt::KeyboardModifiers modifiers);
    void Move(QPoint at, Qt::KeyboardModifiers modifiers);
    void Release();
    QRgb GetCarriedColour() const { return m_carried; }
    void ResetCarriedColour();

protected:
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // True when the press is complete (flood fill, eyedropper).
    bool ApplyTool(QPoint cell, Qt::KeyboardModifiers modifiers, bool atPress);
    QPoint CellAt(QPoint at) const;

    CEditPatternDlg& m_dialog;
    int m_constraint = 0;
    QPoint m_pressCell;
    QPoint m_currentCell{-1, -1};
    bool m_bDragging = false;
    bool m_bEraseStroke = false;
    QRgb m_carried = 0xFF000000;
};

class CEditPatternDlg : public QDialog {
    Q_OBJECT
public:
    // The drawing gives the palette and the patterns to stamp (may be null).
    CEditPatternDlg(const QImage& pattern, CSolvaneDoc* doc, QWidget* parent = nullptr);

    const QImage& GetPattern() const { return m_working; }
    QImage& Working() { return m_working; }
    const std::optional<QImage>& GetUndo() const { return m_undo; }
    QRgb GetCurrentColour() const { return m_colour; }
    void SetCurrentColour(QRgb colour);
    int GetTool() const { return m_tool; }
    void SetTool(int tool);
    bool IsScaleChecked() const;

    // The state before a change becomes the undo state.
    void SaveUndo();
    void RefreshFromPattern();
    // The whole-pattern operations, each one undo step.
    void OnResize(int side);
    void OnClear();
    void OnFill();
    void OnInvert();
    void OnFlip(bool horizontally);
    void OnBlackAndWhite();
    void OnStamp(const QImage& stamp);
    void OnUndo();
    void OnRevert();

    CEditPatternWnd* GetEditor() const { return m_pEditor; }
    CPaintedWnd* GetPreview() const { return m_pPreview; }
    CPaintedWnd* GetSwatch() const { return m_pSwatch; }
    QRadioButton* m_pSize[3];
    QCheckBox* m_pScale;
    QPushButton* m_pBlackAndWhite;
    QPushButton* m_pUndo;
    QPushButton* m_pRevert;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnSwatch();
    void OnOther();
    void OnPatternIcon();
    void Apply(const QImage& changed);

    CSolvaneDoc* m_pDoc;
    QImage m_original;
    QImage m_working;
    std::optional<QImage> m_undo;
    QRgb m_colour = 0xFF000000;
    int m_tool = CEditPatternWnd::kPencil;
    CEditPatternWnd* m_pEditor;
    CPaintedWnd* m_pPreview;
    CPaintedWnd* m_pSwatch;
};
