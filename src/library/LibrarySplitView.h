#pragma once
// The Library window's content below its caption: the folder tree above
// the item grid in a splitter, and the footer below them, inside margins of
// 8 pixels on the window's button-face ground.

#include <QWidget>

class CLibraryDoc;
class CLibraryFooter;
class CLibraryListView;
class CLibraryTreeView;
class QSplitter;

class CLibrarySplitView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 8;

    explicit CLibrarySplitView(CLibraryDoc& doc, QWidget* parent = nullptr);

    CLibraryTreeView* GetTreeView() const { return m_pTree; }
    CLibraryListView* GetListView() const { return m_pList; }
    CLibraryFooter* GetFooter() const { return m_pFooter; }
    QSplitter* GetSplitter() const { return m_pSplitter; }
    // The footer's height at the screen's dots per inch.
    static int FooterHeightFor(int dotsPerInch);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSplitter* m_pSplitter = nullptr;
    CLibraryTreeView* m_pTree = nullptr;
    CLibraryListView* m_pList = nullptr;
    CLibraryFooter* m_pFooter = nullptr;
};
