#pragma once
// The strip of document tabs along the bottom of the main window: one tab
// for each drawing window, in the order the windows were opened. A click on
// a tab activates its window; a click on the small cross at the tab's left
// end closes it. The strip follows the windows by itself at every idle
// update (new windows join at the right end, closed ones leave), so nothing
// needs to tell it of an opening, an activation, a new title or a close.
// When the tabs do not fit, two arrow buttons scroll the strip by one tab.

#include "platform/BackBufferWnd.h"
#include "platform/Font.h"
#include "platform/Win32.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class CArrowButton;
class CChildFrame;
class CDocTemplate;

// An ordered list of drawing windows; it owns none of them.
class CChildFrameList {
public:
    virtual ~CChildFrameList() = default;

    // The drawing window that holds the widget, searching up its parents;
    // null when none does.
    static CChildFrame* FindMDIChildFrame(QWidget* window);
    // Rebuilds the list: the windows of every view of every document of the
    // templates, in that order, each once; views outside a drawing window
    // add nothing. Returns the count.
    int Refresh(const std::vector<CDocTemplate*>& templates);

    int Find(const CChildFrame* frame) const;
    bool Contains(const CChildFrame* frame) const { return Find(frame) >= 0; }
    int GetCount() const { return int(m_frames.size()); }
    CChildFrame* GetAt(int i) const { return m_frames[size_t(i)]; }
    void Append(CChildFrame* frame) { m_frames.emplace_back(frame); }
    void RemoveAt(int i) { m_frames.erase(m_frames.begin() + i); }

private:
    // A window that is destroyed reads as null and matches no live one.
    std::vector<QPointer<CChildFrame>> m_frames;
};

class CTabBar : public CBackBufferWnd {
    Q_OBJECT
public:
    static constexpr UINT kBarId = 102;
    static constexpr UINT kScrollLeft = 64200;
    static constexpr UINT kScrollRight = 64201;
    static constexpr int kHeight = 24;

    // Where the strip takes the documents' templates and the active
    // drawing window from.
    using TemplateSource = std::function<std::vector<CDocTemplate*>()>;
    using ActiveSource = std::function<CChildFrame*()>;
    CTabBar(TemplateSource templates, ActiveSource active, QWidget* parent = nullptr);
    ~CTabBar() override;

    // The idle update: follows the drawing windows and their titles.
    void OnUpdateCmdUI();

    // The tab's rectangle; false when the tab is not drawn (scrolled out to
    // the left, or past the right end).
    bool GetTabRect(int index, RECT& rect);
    void ActivateTab(int index);
    void OnScroll(UINT command);

    int GetTabCount() const { return m_tabOrder.GetCount(); }
    CChildFrame* GetTabFrame(int index) const { return m_tabOrder.GetAt(index); }
    QString GetTabTitle(int index) const { return m_titles[size_t(index)]; }
    // The title as the tab shows it: whole, or cut to the room the tab
    // has on the strip with an ellipsis at its end; empty for a tab not
    // drawn.
    QString GetShownTitle(int index);
    int GetActiveIndex() const { return m_activeIndex; }
    int GetFirstVisible() const { return m_firstVisible; }
    CArrowButton* GetLeftButton() const { return m_pLeft; }

protected:
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The title's width and height in the strip's font.
    SIZE MeasureTitle(const QString& title) const;
    void DrawTab(CDC& dc, int index, bool active);
    QString ShownTitle(int index, bool active, const RECT& tab) const;
    // The title, or as much of it as fits the width with an ellipsis.
    QString FitTitle(const QString& title, int width) const;
    void RedrawNow();

    TemplateSource m_templates;
    ActiveSource m_active;
    CChildFrameList m_currentFrames;
    CChildFrameList m_tabOrder;
    std::vector<QString> m_titles;
    int m_activeIndex = -1;
    int m_firstVisible = 0;
    int m_largestOverflowCount = 0;
    bool m_bLayoutPending = true;
    int m_bandHeight = 0;
    CFont m_font;
    CArrowButton* m_pLeft = nullptr;
    CArrowButton* m_pRight = nullptr;
};
