// The drawing view's print commands (Print, and Print Special's Active
// Layer and Slides) and its slide show.

#include "view/commands/OutputCommands.h"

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
#include "view/commands/ViewEditor.h"

#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

// Carries out a drawing view's printing and its slide show. The print handlers differ only in the
// PrintJob they fill in; RunPrintJob then loads the document's settings into a printer, asks the
// user through the print dialog and hands the chosen page range to PrintPages. Nothing is kept
// between commands: document and parent window are fetched from m_editor on every call, and the
// document is tested before it is used. The command map ties the command ids to their handlers,
// with one enable rule shared by them all.
bool COutputCommands::RunPrintJob(const PrintJob& job)
{
    if (!m_editor.Document())
        return false;
    CSolvaneDoc& doc = *m_editor.Document();
    // The drawing prints on its own printer and paper; what the dialog
    // changes holds for this print only.
    QPrinter printer(QPrinter::HighResolution);
    doc.PrinterSettings().ApplyTo(printer);
    const int pages = PrintPageCount(doc, job);
    // Zero means no range is set, so a positive fromPage() after the dialog is a range the user
    // entered.
    printer.setFromTo(0, 0);
    QPrintDialog dialog(&printer, m_editor.Window());
    // A job of no pages would give a maximum below the minimum, so the maximum is at least 1.
    dialog.setMinMax(1, std::max(1, pages));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, pages > 1);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    int first = 1;
    int last = pages;
    // With 5 pages and a chosen range of 2 to 4, pages 2 to 4 print; without a chosen range it
    // stays 1 to 5. A range lacking its end runs to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = printer.toPage() > 0 ? printer.toPage() : pages;
    }
    if (PrintPages(printer, doc, job, first, last))
        return true;
    // When printing to a file the message names that file, otherwise the printer.
    const QString where = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    AfxMessageBox(LoadQString(kMsgPrintFailed).arg(where), MB_OK | MB_ICONWARNING);
    return false;
}

void COutputCommands::OnFilePrint()
{
    RunPrintJob(PrintJob{});
}

void COutputCommands::OnPrintActiveLayer()
{
    PrintJob job;
    job.mode = PrintJob::kActiveLayer;
    RunPrintJob(job);
}

void COutputCommands::OnPrintSlides()
{
    if (!m_editor.Document())
        return;
    CPrintSlidesDlg dialog(m_editor.Document()->GetLayerCount(), m_editor.Window());
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    PrintJob job;
    job.mode = PrintJob::kSlides;
    // Choice 0 of the dialog's sizes is the reduced one; every other choice leaves the flag false.
    job.reducedToFit = dialog.GetSize() == 0;
    job.layer1Master = dialog.GetUseMaster();
    RunPrintJob(job);
}

void COutputCommands::OnUpdatePrint(CCmdUI* ui)
{
    ui->Enable(m_editor.Document() != nullptr);
}

void COutputCommands::OnSlideShow()
{
    if (m_editor.Document())
        RunSlideShow(*m_editor.Document(), m_editor.Window());
}

const CCommandMap& COutputCommands::CommandMap()
{
    using C = COutputCommands;
    static const CCommandMap map = CCommandMap()
        .Command(kCmdPrint, &C::OnFilePrint)
        .Update(kCmdPrint, &C::OnUpdatePrint)
        .Command(kCmdPrintSpecial, &C::OnPrintActiveLayer)
        .Update(kCmdPrintSpecial, &C::OnUpdatePrint)
        .Command(kCmdPrintSlides, &C::OnPrintSlides)
        .Update(kCmdPrintSlides, &C::OnUpdatePrint)
        .Command(kCmdSlideShow, &C::OnSlideShow)
        .Update(kCmdSlideShow, &C::OnUpdatePrint);
    return map;
}
