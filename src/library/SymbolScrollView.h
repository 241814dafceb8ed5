#pragma once
// The preview of a symbol library's window: the selected symbol drawn at one
// pixel per point with a margin of 5 pixels, scrolling when it is larger
// than the pane. While the datum is edited its handles and its datum cross
// show, and a click on the symbol moves the datum: to the symbol's point
// under the click (the cross blinks there), else to the clicked spot.

#include "platform/Win32.h"

#include <QAbstractScrollArea>

#include <functional>

class CSymbolLibraryDoc;
class CVQShape;
class QTimer;

class CSymbolScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    CSymbolScrollView(CSymbolLibraryDoc& library, QWidget* parent = nullptr);
    ~CSymbolScrollView() override;

    // Shows the object (not owned; null for none) in the normal mode. The
    // object is moved so that its extents start at pixel (5, 5); that is
    // no change to the library.
    void ShowSymbol(CVQShape* object);
    CVQShape* GetShownObject() const { return m_pObject; }
    // False while the datum is edited.
    void SetDatumEditing(bool editing);
    // The size scrolled over, in pixels.
    QSize GetScrollSize() const { return m_scrollSize; }

    // A click at a point of the pane while the datum is edited; true when
    // the datum moved.
    bool ClickAt(POINT client);

    // The symbol as it shows, drawn into a picture of the pane's size.
    QImage RenderPane(QSize size) const;

    // Told when a click moved the datum.
    std::function<void()> m_onDatumChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBars();
    QPoint ScrollOffset() const;

    CSymbolLibraryDoc& m_library;
    CVQShape* m_pObject = nullptr;
    bool m_bEditing = false;
    QSize m_scrollSize{1, 1};
    bool m_bCrossShown = true;
    int m_blinksLeft = 0;
    QTimer* m_pBlink;
};
