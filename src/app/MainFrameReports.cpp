// The drawing's report commands: Report Formats, which opens a report's
// editor; Print Report, Update Link and Break Link, each a popup of the
// drawing's reports whose items (34000 + i, 35000 + i, 36000 + i) act on
// report i; and the report windows they open.

#include "app/MainFrame.h"

#include "app/Application.h"
#include "app/ChildFrame.h"
#include "app/DrawingImport.h"
#include "app/ViewTemplate.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "platform/CodePage.h"
#include "platform/CommandRouter.h"
#include "platform/DocTemplate.h"
#include "platform/ModalDialog.h"
#include "platform/PopupMenu.h"
#include "reports/ReportEditFrame.h"
#include "reports/ReportEditView.h"
#include "reports/ReportFormatsDlg.h"
#include "reports/ReportOutputDlg.h"
#include "reports/ReportPreFrame.h"
#include "reports/ReportPreView.h"
#include "view/SolvaneView.h"

#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace {

// The report windows' resource.
constexpr UINT kReportWindows = 279;
// A popup of report names starts a new column after this many items.
constexpr int kItemsPerColumn = 20;

// A report window closes once its drawing has gone: the drawing goes with
// its last drawing window, so each of them is watched.
void CloseWithDrawing(IApplication& app, CSolvaneDoc& doc, QMdiSubWindow* reportWindow, const CView* view)
{
    CDocTemplate* drawings = app.GetDrawingTemplate();
    if (!drawings || !reportWindow)
        return;
    QPointer<QMdiSubWindow> guarded(reportWindow);
    for (CFrameWnd* frame : drawings->GetFrames(&doc)) {
        QObject::connect(frame->GetWindow(), &QObject::destroyed, reportWindow, [guarded, view] {
            // The drawing is removed after its windows: look once that is done.
            QTimer::singleShot(0, guarded, [guarded, view] {
                if (guarded && !view->GetDocument())
                    guarded->close();
            });
        });
    }
}

}  // namespace

void CMainFrame::AddReportCommands(CCommandMap& map)
{
    using F = CMainFrame;
    map.Command(kCmdReportFormats, &F::OnReportFormats)
        .Update(kCmdReportFormats, &F::OnUpdateReportCommand)
        .CommandRange(kCmdPrintReport, kCmdBreakLink, &F::OnReportPopup)
        .UpdateRange(kCmdPrintReport, kCmdBreakLink, &F::OnUpdateReportCommand)
        .CommandRange(kCmdPrintReportFirst, kCmdPrintReportLast, &F::OnPrintReportItem)
        .UpdateRange(kCmdPrintReportFirst, kCmdPrintReportLast, &F::OnUpdateReportCommand)
        .CommandRange(kCmdUpdateLinkFirst, kCmdUpdateLinkLast, &F::OnUpdateLinkItem)
        .UpdateRange(kCmdUpdateLinkFirst, kCmdUpdateLinkLast, &F::OnUpdateReportCommand)
        .CommandRange(kCmdBreakLinkFirst, kCmdBreakLinkLast, &F::OnBreakLinkItem)
        .UpdateRange(kCmdBreakLinkFirst, kCmdBreakLinkLast, &F::OnUpdateReportCommand);
}

CViewTemplate& CMainFrame::GetViewTemplate()
{
    if (!m_pViewTemplate) {
        m_pViewTemplate = std::make_unique<CViewTemplate>();
        m_pViewTemplate->LoadResources(kReportWindows);
        m_pViewTemplate->SetMdiArea(m_pMdiArea);
        m_pViewTemplate->SetCommandRunner([this](UINT id) { m_app.GetRouter().Execute(id); });
        m_pViewTemplate->SetRouter(&m_app.GetRouter());
    }
    return *m_pViewTemplate;
}

CSolvaneDoc* CMainFrame::GetRouteDocument() const
{
    CFrameWnd* frame = MDIGetActiveFrame();
    return frame ? dynamic_cast<CSolvaneDoc*>(frame->GetActiveDocument()) : nullptr;
}

void CMainFrame::OnUpdateReportCommand(CCmdUI* ui)
{
    ui->Enable(GetRouteDocument() != nullptr);
}

CReportEditFrame* CMainFrame::OpenReportEditor(CSolvaneDoc& doc, int index)
{
    if (index < 0 || index >= int(doc.Reports().size()))
        return nullptr;
    CVQReport* report = doc.Reports()[size_t(index)];
    doc.SetCurrentReport(report);
    for (CView* view : doc.GetViews()) {
        auto* editor = dynamic_cast<CReportEditView*>(view);
        if (!editor || editor->GetReport() != report)
            continue;
        for (QWidget* w = editor->parentWidget(); w; w = w->parentWidget()) {
            if (auto* frame = dynamic_cast<CReportEditFrame*>(w)) {
                frame->ActivateFrame();
                return frame;
            }
        }
    }
    CReportEditFrame* frame = nullptr;
    if (!GetViewTemplate().CreateFrame<CReportEditFrame>(&doc, true, &frame))
        return nullptr;
    CloseWithDrawing(m_app, doc, frame, frame->GetView());
    return frame;
}

CReportPreFrame* CMainFrame::OpenReportPreview(CSolvaneDoc& doc, int index, bool makeVisible)
{
    if (index < 0 || index >= int(doc.Reports().size()))
        return nullptr;
    doc.SetCurrentReport(doc.Reports()[size_t(index)]);
    CReportPreFrame* frame = nullptr;
    if (!GetViewTemplate().CreateFrame<CReportPreFrame>(&doc, makeVisible, &frame))
        return nullptr;
    // "Print..." and "Print Setup..." go the command route's way.
    frame->m_postCommand = [this](UINT id) { m_app.GetRouter().Execute(id); };
    CloseWithDrawing(m_app, doc, frame, frame->GetView());
    return frame;
}

void CMainFrame::OnReportFormats()
{
    CSolvaneDoc* doc = GetRouteDocument();
    if (!doc)
        return;
    CReportFormatsDlg dialog(doc, this);
    dialog.SetSourceReader(ReadSourceDrawing);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    OpenReportEditor(*doc, dialog.GetChosenIndex());
}

void CMainFrame::OnReportPopup(UINT id)
{
    CSolvaneDoc* doc = GetRouteDocument();
    if (!doc || doc->Reports().empty())
        return;
    UINT base = kCmdPrintReportFirst;
    if (id == kCmdUpdateLink)
        base = kCmdUpdateLinkFirst;
    else if (id == kCmdBreakLink)
        base = kCmdBreakLinkFirst;
    // At most the ids the range holds.
    const int count = std::min<int>(int(doc->Reports().size()), int(kCmdPrintReportLast - kCmdPrintReportFirst + 1));
    std::vector<PopupMenuItem> items;
    for (int i = 0; i < count; ++i) {
        PopupMenuItem item;
        item.id = base + UINT(i);
        item.text = CodePage::ToQString(doc->Reports()[size_t(i)]->m_name);
        item.columnBreak = i > 0 && i % kItemsPerColumn == 0;
        items.push_back(item);
    }
    // Owned by the window of the drawing's first view.
    QWidget* owner = this;
    if (CDocTemplate* drawings = m_app.GetDrawingTemplate()) {
        if (CFrameWnd* first = drawings->GetFirstFrame(doc))
            owner = first->GetWindow()->window();
    }
    const UINT chosen = TrackPopupMenu(items, QCursor::pos() + QPoint(18, 9), PopupAlign::Left, owner);
    if (chosen != 0)
        m_app.GetRouter().Execute(chosen);
}

void CMainFrame::OnPrintReportItem(UINT id)
{
    CSolvaneDoc* doc = GetRouteDocument();
    const int index = int(id - kCmdPrintReportFirst);
    if (!doc || index >= int(doc->Reports().size()))
        return;
    CReportOutputDlg dialog(this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    if (dialog.m_choice == CReportOutputDlg::kScreen) {
        OpenReportPreview(*doc, index, true);
        return;
    }
    // A hidden preview lives for the Print command alone.
    CReportPreFrame* frame = OpenReportPreview(*doc, index, false);
    if (!frame)
        return;
    frame->GetView()->OnFilePrint();
    delete frame;
}

void CMainFrame::OnUpdateLinkItem(UINT id)
{
    CSolvaneDoc* doc = GetRouteDocument();
    const int index = int(id - kCmdUpdateLinkFirst);
    if (!doc || index >= int(doc->Reports().size()))
        return;
    // The copy was made of the values without their units, as the clone
    // writes them: an update writes the same kind of values, then the
    // report shows its units again.
    CVQReport& report = *doc->Reports()[size_t(index)];
    if (!report.Evaluate(doc, true))
        return;
    report.ExportToSpreadsheet(-1);
    report.Evaluate(doc, false);
}

void CMainFrame::OnBreakLinkItem(UINT id)
{
    CSolvaneDoc* doc = GetRouteDocument();
    const int index = int(id - kCmdBreakLinkFirst);
    if (!doc || index >= int(doc->Reports().size()))
        return;
    doc->Reports()[size_t(index)]->BreakLink();
    // The link is kept with the drawing: a broken link not marked would come
    // back when the drawing is next opened.
    doc->SetModifiedFlag();
}
