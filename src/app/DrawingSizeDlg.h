#pragma once
// Drawing Size: how many printer pages the drawing spans across and down,
// chosen by dragging over a grid of pages (CDrawingSizeWnd), with the
// resulting size in inches and centimetres, the page numbering order and
// two print options. The caller fills it and applies what it gives back.

#include "platform/BackBufferWnd.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;

// The page grid: columns × rows cells, each a page at the window's scale,
// the chosen ones inverted.
class CDrawingSizeWnd : public CBackBufferWnd {
    Q_OBJECT
public:
    explicit CDrawingSizeWnd(QWidget* parent = nullptr);

    // The page in points and the smallest grid that holds the drawing.
    void SetPage(int width, int height);
    void SetPages(int across, int down);
    void SetMinimumPages(int across, int down);
    // The cell sizes and the grid's extent for the window size.
    void Layout(int width, int height);
    // Chooses the pages down to the point (client pixels): at least the
    // minimum, at most the grid.
    void SetPagesFromPoint(int x, int y);

    int PageWidth() const { return m_pageWidth; }
    int PageHeight() const { return m_pageHeight; }
    int PagesAcross() const { return m_pagesAcross; }
    int PagesDown() const { return m_pagesDown; }
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }

signals:
    void PagesChanged();

protected:
    void OnPaint(CDC& dc) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    int m_pagesAcross = 0;
    int m_pagesDown = 0;
    int m_minAcross = 0;
    int m_minDown = 0;
    int m_columns = 0;
    int m_rows = 0;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    bool m_bTracking = false;
};

class CDrawingSizeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDrawingSizeDlg(QWidget* parent = nullptr);

    CDrawingSizeWnd* GetGrid() const { return m_pGrid; }
    // The size texts for the grid's choice.
    void UpdateSizeTexts();
    // Reads the controls into the three values.
    void accept() override;
    // Puts the three values into the controls.
    void LoadControls();

    // 0 down the columns first, 1 across the rows first.
    int m_pageNumberingOrder = 0;
    int m_printLastPageFirst = 0;
    int m_printRegistrationMarks = 0;

    QLabel* m_pInches;
    QLabel* m_pCentimetres;
    QRadioButton* m_pDownFirst;
    QRadioButton* m_pAcrossFirst;
    QCheckBox* m_pLastPageFirst;
    QCheckBox* m_pRegistrationMarks;

private:
    CDrawingSizeWnd* m_pGrid;
};

// "%.2f x %.2f inches" and "%.2f x %.2f cm" of the pages' size in points,
// capped to the drawing area.
QString DrawingSizeInches(int pagesAcross, int pageWidth, int pagesDown, int pageHeight);
QString DrawingSizeCentimetres(int pagesAcross, int pageWidth, int pagesDown, int pageHeight);
