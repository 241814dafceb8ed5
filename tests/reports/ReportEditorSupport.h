#pragma once
// A report editor on a drawing that belongs to no window, whose mouse loops
// play scripts and whose popup menus and message boxes answer from the
// test.

#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/ScriptedTrackSource.h"
#include "platform/SystemMetrics.h"
#include "reports/ReportEditView.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

class ReportEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyState().Reset();
        m_report = m_doc.AddReport("Doors");
        m_doc.SetCurrentReport(m_report);
        // Cleared after the report is added, so a later modified flag comes from what follows.
        m_doc.SetModifiedFlag(false);
        m_view = std::make_unique<CReportEditView>(&m_doc);
        m_view->resize(700, 300);
        m_view->show();
        m_view->m_closeFrame = [this] { ++m_closed; };
        m_view->m_setTitle = [this](const QString& title) { m_title = title; };
        // Each track source takes one script from the queue; with none left it gets no events. All
        // sources share m_clock.
        m_view->SetTrackSourceFactory([this] {
            auto source = std::make_unique<ScriptedTrackSource>(m_clock);
            if (!m_scripts.empty()) {
                for (const TrackEvent& e : m_scripts.front())
                    source->Add(e, 10);
                m_scripts.pop_front();
            }
            return source;
        });
        m_previousPopup = SetPopupMenuHandler([this](const std::vector<PopupMenuItem>& items, QPoint) {
            m_menus.push_back(items);
            // An empty queue answers 0, the value for no command chosen.
            if (m_choices.empty())
                return UINT(0);
            const UINT chosen = m_choices.front();
            m_choices.pop_front();
            return chosen;
        });
        m_previousBox = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        // Runs last, so the hooks and handlers above already serve whatever it triggers.
        m_view->OnInitialUpdate();
    }

    void TearDown() override
    {
        // The view goes while the document and the handlers that capture this fixture still exist;
        // the process-wide handlers are then restored, so none outlives it.
        m_view.reset();
        SetPopupMenuHandler(m_previousPopup);
        SetMessageBoxHandler(m_previousBox);
        KeyState().Reset();
    }

    // A press at the client point; the loop it starts plays the script.
    void Click(POINT at, std::vector<TrackEvent> loop, UINT keys = 0)
    {
        // Queued before the press because the loop runs inside OnLButtonDown. If a press starts no
        // loop, its script stays queued and the next loop plays it.
        m_scripts.push_back(std::move(loop));
        m_view->OnLButtonDown(at, MK_LBUTTON | keys);
    }
    // A press and release at the same point.
    void Tap(POINT at, UINT keys = 0) { Click(at, {TrackEvent::Release(MK_LBUTTON, at.x, at.y, keys)}, keys); }

    // The middle of a cell, in client pixels (no scrolling).
    POINT CellPoint(int r, int c) const
    {
        const RECT cell = m_view->CellRect(r, c);
        return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }
    POINT HeaderPoint(int c) const
    {
        const RECT h = m_view->ColumnHeaderRect(c);
        return POINT{(h.left + h.right) / 2, 8};
    }
    POINT RowButtonPoint(int r) const { return POINT{5, CellPoint(r, 0).y}; }
    POINT RowLabelPoint(int r) const { return POINT{50, CellPoint(r, 0).y}; }

    // The row must exist: r is not checked, and a negative one turns into a huge index.
    CVQReportRow& Row(int r) { return *m_report->m_rows[size_t(r)]; }
    void MakeCriteria(int r, std::array<ReportColumnCode, 6> codes)
    {
        // Edits the row directly; its cells and m_function keep their values.
        Row(r).m_kind = ReportRowKind::Criteria;
        Row(r).m_columnCodes = codes;
    }
    void MakeFunction(int r, ReportFunction f)
    {
        Row(r).m_kind = ReportRowKind::Function;
        Row(r).m_function = f;
    }

    // The picture as the window shows it now.
    const QImage& Picture()
    {
        m_view->Invalidate();
        m_view->UpdateWindow();
        return m_view->BackBuffer();
    }
    static QRgb Sys(int index)
    {
        // COLORREF holds red in the low byte, QRgb in the third: 0x000000FF becomes 0xFFFF0000.
        const COLORREF c = GetSysColor(index);
        return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }

    CSolvaneDoc m_doc;
    CVQReport* m_report = nullptr;
    std::unique_ptr<CReportEditView> m_view;
    ManualTrackClock m_clock{1000};
    std::deque<std::vector<TrackEvent>> m_scripts;
    std::deque<UINT> m_choices;
    std::vector<std::vector<PopupMenuItem>> m_menus;
    std::vector<QString> m_messages;
    int m_closed = 0;
    QString m_title;
    PopupMenuHandler m_previousPopup;
    MessageBoxHandler m_previousBox;
};
