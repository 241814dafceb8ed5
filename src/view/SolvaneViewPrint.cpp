// The drawing view's print commands (Print, and Print Special's Active
// Layer and Slides) and its slide show.

#include "view/SolvaneView.h"

#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/CmdUI.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "view/PrintSlidesDlg.h"
#include "view/SlideShow.h"
#include "view/ViewPrint.h"

#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

// The three print handlers below all end here: each fills in a PrintJob, and this shows the dialog
// and prints the chosen pages. It returns true once PrintPages succeeds. Without a document or
// after a cancelled dialog it returns false silently, while a failed print shows a message first.
bool CSolvaneView::RunPrintJob(const PrintJob& job)
{
    if (!m_pDocument)
        return false;
    CSolvaneDoc& doc = *m_pDocument;
    // The drawing prints on its own printer and paper; what the dialog
    // changes holds for this print only.
    QPrinter printer(QPrinter::HighResolution);
    doc.m_printerSettings.ApplyTo(printer);
    const int pages = PrintPageCount(doc, job);
    printer.setFromTo(0, 0);
    QPrintDialog dialog(&printer, this);
    // An empty job has a count of 0, so the upper limit is raised to 1 to keep the dialog's range
    // valid.
    dialog.setMinMax(1, std::max(1, pages));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, pages > 1);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    int first = 1;
    int last = pages;
    // QPrinter reports 0 for a page that was not set. With 8 pages, from 3 and to 0 print pages 3
    // to 8.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = printer.toPage() > 0 ? printer.toPage() : pages;
    }
    if (PrintPages(printer, doc, job, first, last))
        return true;
    // When printing to a file, the message names that file instead of the printer.
    const QString where = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    AfxMessageBox(LoadQString(kMsgPrintFailed).arg(where), MB_OK | MB_ICONWARNING);
    return false;
}

void CSolvaneView::OnFilePrint()
{
    RunPrintJob(PrintJob{});
}

void CSolvaneView::OnPrintActiveLayer()
{
    PrintJob job;
    job.mode = PrintJob::kActiveLayer;
    RunPrintJob(job);
}

void CSolvaneView::OnPrintSlides()
{
    // Checked here as well as in RunPrintJob, because the dialog needs the document's layer count.
    if (!m_pDocument)
        return;
    CPrintSlidesDlg dialog(m_pDocument->GetLayerCount(), this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    PrintJob job;
    job.mode = PrintJob::kSlides;
    job.reducedToFit = dialog.GetSize() == 0;
    job.layer1Master = dialog.GetUseMaster();
    RunPrintJob(job);
}

void CSolvaneView::OnUpdatePrint(CCmdUI* ui)
{
    ui->Enable(m_pDocument != nullptr);
}

void CSolvaneView::OnSlideShow()
{
    if (m_pDocument)
        RunSlideShow(*m_pDocument, this);
}

const CCommandMap& CSolvaneView::OutputCommandMap()
{
    using V = CSolvaneView;
    // Built once, on the first call. Each command is paired with OnUpdatePrint, so all four are
    // disabled while the view has no document.
    static const CCommandMap map = CCommandMap()
        .Command(kCmdPrint, &V::OnFilePrint)
        .Update(kCmdPrint, &V::OnUpdatePrint)
        .Command(kCmdPrintSpecial, &V::OnPrintActiveLayer)
        .Update(kCmdPrintSpecial, &V::OnUpdatePrint)
        .Command(kCmdPrintSlides, &V::OnPrintSlides)
        .Update(kCmdPrintSlides, &V::OnUpdatePrint)
        .Command(kCmdSlideShow, &V::OnSlideShow)
        .Update(kCmdSlideShow, &V::OnUpdatePrint);
    return map;
}
