#pragma once
// What the tests of presses and tools share: objects whose pick answers the
// test sets (radial or not, which edge lies under the press), edges that
// count how many of them live, a recorder in place of the tracking tools,
// and a view whose modal button tracking plays a script.

#include "ViewTestSupport.h"

#include "support/ScriptedShapeView.h"

#include "model/Edge.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/ScriptedTrackSource.h"
#include "tools/FigureToolDlgs.h"
#include "tools/ToolTable.h"
#include "ids/CommandIds.h"
#include "support/ViewCommandRoute.h"

#include <set>
#include <vector>

// An edge that counts the live ones, to see that the view deletes them.
class CountedEdge : public CEdge {
public:
    explicit CountedEdge(std::int16_t kind) : CEdge(LongPoint{Pt(0), Pt(0)}, LongPoint{Pt(100), Pt(0)}, kind)
    {
        ++s_live;
    }
    ~CountedEdge() override { --s_live; }
    static inline int s_live = 0;
};

// A rectangle hit anywhere inside, with the pick answers the test sets.
class PickShape : public SolidRect {
public:
    PickShape(double left, double top, double right, double bottom) : SolidRect(left, top, right, bottom, RGB(0, 0, 255))
    {
    }
    bool HitTest(const POINT& point, const CMapper& mapper) const override
    {
        RECT r;
        mapper.LPtoDPRect(r, LongRect{m_points[0].x, m_points[0].y, m_points[1].x, m_points[1].y});
        return PtInRect(r, point);
    }
    bool IsRadial() const override { return m_radial; }
    LongPoint GetRadii() const override { return m_radii; }
    int GetNumEdges() const override { return m_edges; }
    std::unique_ptr<CEdge> CreateEdge(int) const override { return std::make_unique<CountedEdge>(m_edgeKind); }
    std::unique_ptr<CEdge> FindEdgeAt(const POINT&, const CMapper&) const override
    {
        if (!m_edgeUnderPress)
            return nullptr;
        return std::make_unique<CountedEdge>(m_edgeKind);
    }

    bool m_radial = false;
    LongPoint m_radii{Pt(10), Pt(10)};
    int m_edges = 4;
    bool m_edgeUnderPress = true;
    std::int16_t m_edgeKind = CEdge::kStraight;
};

// Stands in for the tracking tools: says which it has and records each run.
class RecordingTools : public CSolvaneView::ToolRunner {
public:
    struct Run {
        UINT tool = 0;
        CVQShape* shape = nullptr;
        std::int16_t edgeKind = -1;
        int liveEdges = 0;
        LongPoint point{};
        POINT pressed{};
        bool clipped = false;
        RECT clip{};
        int flags = -1;
        int snapMode = -1;
    };

    bool IsTool(UINT toolId) override { return m_all || m_tools.count(toolId) != 0; }
    bool Run(UINT toolId, CSolvaneView& view, const ToolTarget& target, POINT pressed, const RECT* clip,
             int flags) override
    {
        struct Run run;
        run.tool = toolId;
        run.shape = target.shape;
        run.edgeKind = target.edge ? target.edge->m_kind : std::int16_t(-1);
        run.liveEdges = CountedEdge::s_live;
        run.point = target.point;
        run.pressed = pressed;
        run.clipped = clip != nullptr;
        if (clip)
            run.clip = *clip;
        run.flags = flags;
        run.snapMode = view.Services().GetPointSnapMode();
        m_runs.push_back(run);
        return m_result;
    }

    bool m_all = true;
    std::set<UINT> m_tools;
    bool m_result = true;
    std::vector<struct Run> m_runs;
};

// A view whose button tracking and menus the test scripts.
class ScriptedView : public CSolvaneView {
public:
    using CSolvaneView::CSolvaneView;
    std::unique_ptr<TrackSource> CaptureMouse() override
    {
        if (!m_pSource)
            return CSolvaneView::CaptureMouse();
        return std::make_unique<ForwardingTrackSource>(*m_pSource);
    }
    TrackSource* m_pSource = nullptr;
};

// Message boxes, beeps and popup menus answered and counted.
class DialogRecorder {
public:
    DialogRecorder()
    {
        m_oldBox = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_boxes.push_back(text);
            return IDOK;
        });
        m_oldBeep = SetMessageBeepHandler([this](UINT) { ++m_beeps; });
        m_oldMenu = SetPopupMenuHandler([this](const std::vector<PopupMenuItem>& items, QPoint) {
            m_menus.push_back(items);
            return m_menuChoice;
        });
        m_oldOptions = SetToolOptionsDialogRunner([this](QDialog&) {
            ++m_optionDialogs;
            return int(QDialog::Rejected);
        });
    }
    ~DialogRecorder()
    {
        SetMessageBoxHandler(m_oldBox);
        SetMessageBeepHandler(m_oldBeep);
        SetPopupMenuHandler(m_oldMenu);
        SetToolOptionsDialogRunner(m_oldOptions);
    }
    std::vector<QString> m_boxes;
    int m_beeps = 0;
    std::vector<std::vector<PopupMenuItem>> m_menus;
    UINT m_menuChoice = 0;
    int m_optionDialogs = 0;

private:
    MessageBoxHandler m_oldBox;
    MessageBeepHandler m_oldBeep;
    PopupMenuHandler m_oldMenu;
    ToolOptionsDialogRunner m_oldOptions;
};

// A drawing in inches with a view that records its tools.
class MouseFixture : public ViewFixture {
protected:
    void TearDown() override
    {
        for (UINT key : {VK_MENU, VK_SHIFT, VK_CONTROL, UINT('C'), UINT('E'), UINT('M')})
            KeyState().SetDown(key, false);
    }
    void ShowScripted(int width = 800, int height = 600)
    {
        m_view = std::make_unique<ScriptedView>(&m_doc);
        m_view->resize(width, height);
        m_view->show();
        m_view->OnInitialUpdate();
        m_view->UpdateWindow();
        m_view->SetToolRunner(&m_tools);
    }
    ScriptedView& View() { return static_cast<ScriptedView&>(*m_view); }
    // A press at a drawing point.
    void PressAt(double x, double y, UINT flags = 0)
    {
        m_view->OnLButtonDown(flags, ClientOf(x, y));
    }
    void Choose(UINT tool) { SendCommand(*m_view, tool); }

    RecordingTools m_tools;
    DialogRecorder m_dialogs;
};
