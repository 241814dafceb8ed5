// The main frame's part in the drawing's dialogs: Layer Setup and the
// Layers window, and the dialogs of the active drawing's own commands
// (scale and units, drawing size, position, field names, dash styles,
// colours, page setup). The dialogs live with the windows; the commands run
// them on the active drawing and apply what they give back.

#include "app/MainFrame.h"

#include "app/ChildFrame.h"
#include "widgets/ColorMenu.h"
#include "widgets/DialogText.h"
#include "app/DrawingSizeDlg.h"
#include "app/EditLineStyleDlg.h"
#include "app/EditPatternDlg.h"
#include "app/GradientDlg.h"
#include "app/PatternEdit.h"
#include "widgets/PatternMenu.h"
#include "app/LayerFrame.h"
#include "app/LayerSetupDlg.h"
#include "library/LibraryDoc.h"
#include "library/LibraryFrame.h"
#include "app/PositionDlg.h"
#include "app/PreferenceDlgs.h"
#include "app/ScaleUnitsDlg.h"
#include "app/SolvaneApp.h"
#include "document/Layer.h"
#include "document/LayerMeasuring.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "undo/UndoHistory.h"
#include "view/SolvaneView.h"
#include "platform/ModalDialog.h"

#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>

#include <cmath>
#include <ctime>

namespace {

constexpr UINT kNewColorStart = 0x808080;
// Edit Colors refuses the none item and the palette's white and black.
constexpr UINT kFirstEditableColor = kCmdEditColors + 3;
constexpr UINT kEditColorsLast = 47999;

// The item list position of the pattern a menu id names (base + 1 + i),
// or -1 after refusing the first two items, or for an item that is no
// pattern of the table.
int PatternItemOf(CSolvaneDoc& doc, UINT id, UINT base)
{
    if (id < base + 3) {
        AfxMessageBox(kMsgMayNotModifyFill, MB_OK);
        return -1;
    }
    const int item = int(id - base - 1);
    return item < int(doc.Tables().m_packedItems.size()) ? item : -1;
}

// The table index of the pattern an item names, or -1 (a gradient, or a
// pattern of no table entry).
int PatternIndexOf(CSolvaneDoc& doc, int item)
{
    const CPackedItem& packed = doc.Tables().m_packedItems[size_t(item)];
    const CPackedDIB* pattern = packed.GetKind() == CPackedItem::kPattern ? packed.GetPattern() : nullptr;
    for (int i = 0; pattern && i < doc.Tables().m_patternCount; ++i)
        if (&doc.Tables().m_patterns[size_t(i)] == pattern)
            return i;
    return -1;
}

// The drawing's patterns and gradients in a popup at the cursor; the one
// chosen runs as the command base + 1 + its item.
void ChooseItem(CSolvaneDoc& doc, UINT base, QWidget* owner, const CCommandRouter& router)
{
    CPatternMenu menu;
    menu.Create(doc.Tables().m_packedItems.data(), int(doc.Tables().m_packedItems.size()), kFillPatternTitle, base);
    menu.TrackAtCursor(owner, router);
}

// The pattern editor on a pattern; the edited pattern, or a null image.
QImage EditPattern(CSolvaneDoc& doc, const QImage& pattern, QWidget* parent)
{
    CEditPatternDlg dialog(pattern, &doc, parent);
    return RunModalDialog(dialog) == QDialog::Accepted ? dialog.GetPattern() : QImage();
}

// The gradient editor on a gradient that is not in the drawing yet; when it
// ends with OK or Apply to selected the gradient joins the table and the
// menus, and Apply fills the selection with it.
void AddEditedGradient(CSolvaneDoc& doc, const CGradientPack& start, QWidget* parent)
{
    if (doc.Tables().m_gradientCount < 0 || doc.Tables().m_gradientCount >= CVersionDoc::kTableSize)
        return;
    CGradientPack edited(start);
    CGradientDlg dialog(&doc, &edited, false, parent);
    const int result = RunModalDialog(dialog);
    if (result != QDialog::Accepted && result != CGradientDlg::kApplyToSelected)
        return;
    const int index = doc.Tables().AddGradient(edited);
    if (index < 0)
        return;
    doc.Tables().AppendPackedItem(CPackedItem::kGradient, index);
    // A drawing with a new gradient has changed: it must not close unasked.
    doc.SetModifiedFlag();
    if (result == CGradientDlg::kApplyToSelected)
        doc.UpdateAllViews(nullptr, kHintApplyNewestItem, nullptr);
}

// The gradient editor on a gradient of the drawing, edited in place (with
// Preview); a changed gradient repaints the drawing and marks it modified.
void EditGradientInPlace(CSolvaneDoc& doc, CGradientPack& gradient, QWidget* parent)
{
    const CGradientPack before(gradient);
    CGradientDlg dialog(&doc, &gradient, true, parent);
    RunModalDialog(dialog);
    if (gradient.IsEqual(before))
        return;
    doc.UpdateAllViews(nullptr, kHintAttributes, nullptr);
    doc.SetModifiedFlag();
}

bool IsDrawingOpen(CSolvaneDoc* doc)
{
    IApplication* app = GetApplication();
    return app && app->IsDrawingDocumentOpen(doc);
}

// The far edge of the drawing in whole points, over the page, plus one.
int MinimumPages(Fixed farEdge, int page)
{
    const long long units = std::llround(double(farEdge) / 65536.0);
    return page > 0 ? int(std::clamp<long long>(units / page + 1, 1, 1 << 20)) : 1;
}

}  // namespace

void CMainFrame::AddDocumentDialogCommands(CCommandMap& map)
{
    using F = CMainFrame;
    map.Command(kCmdLayerSetup, &F::OnLayerSetup)
        .Update(kCmdLayerSetup, &F::OnUpdateLayerSetup)
        .Command(kCmdLayersPalette, &F::OnViewLayers)
        .Update(kCmdLayersPalette, &F::OnUpdateViewLayers)
        .Command(kCmdLibraryPalette, &F::OnViewLibrary)
        .Update(kCmdLibraryPalette, &F::OnUpdateViewLibrary)
        .Command(kCmdSetScaleUnits, &F::OnSetScaleUnits)
        .Update(kCmdSetScaleUnits, &F::OnUpdateLayerSetup)
        .Command(kCmdDrawingSize, &F::OnDrawingSize)
        .Update(kCmdDrawingSize, &F::OnUpdateDrawingCommand)
        .Command(kCmdPosition, &F::OnPosition)
        .Update(kCmdPosition, &F::OnUpdatePosition)
        .Command(kCmdEditFieldNames, &F::OnEditFieldNames)
        .Update(kCmdEditFieldNames, &F::OnUpdateDrawingCommand)
        .CommandRange(kCmdEditLineStyles, kCmdEditDashStyleLast, &F::OnEditDashStyle)
        .UpdateRange(kCmdEditLineStyles, kCmdEditDashStyleLast, &F::OnUpdateDrawingCommand)
        .Command(kCmdNewColor, &F::OnNewColor)
        .Update(kCmdNewColor, &F::OnUpdateDrawingCommand)
        .Command(kCmdEditColors, &F::OnEditColors)
        .CommandRange(kCmdEditColors + 1, kEditColorsLast, &F::OnEditColor)
        .UpdateRange(kCmdEditColors, kEditColorsLast, &F::OnUpdateDrawingCommand)
        .Command(kCmdNewPattern, &F::OnNewPattern)
        .Update(kCmdNewPattern, &F::OnUpdateDrawingCommand)
        .Command(kCmdNewGradient, &F::OnNewGradient)
        .Update(kCmdNewGradient, &F::OnUpdateDrawingCommand)
        .CommandRange(kCmdEditPatterns, kCmdEditPatterns + 999, &F::OnEditPattern)
        .UpdateRange(kCmdEditPatterns, kCmdEditPatterns + 999, &F::OnUpdateDrawingCommand)
        .CommandRange(kCmdDuplicatePattern, kCmdDuplicatePattern + 999, &F::OnDuplicatePattern)
        .UpdateRange(kCmdDuplicatePattern, kCmdDuplicatePattern + 999, &F::OnUpdateDrawingCommand)
        .Command(kCmdRevert, &F::OnRevert)
        .Update(kCmdRevert, &F::OnUpdateRevert)
        .Command(kCmdPageSetup, &F::OnPageSetup)
        .Update(kCmdPageSetup, &F::OnUpdateDrawingCommand);
    // Report Formats, Print Report, Update Link and Break Link (and the
    // per-report commands they offer) stay without handlers, so disabled:
    // the report windows, the report dialogs and the spreadsheet link they
    // open are not in the program yet.
}

void CMainFrame::CreateLayerFrame()
{
    m_pLayerFrame = new CLayerFrame([] { return GetActiveDrawingDoc(); }, IsDrawingOpen, this);
    m_pLayerFrame->hide();
}

CLayerSetupDlg* CMainFrame::GetLayerSetupDlg() const
{
    return m_pLayerSetup.data();
}

CSolvaneView* CMainFrame::GetActiveDrawingView() const
{
    CChildFrame* child = MDIGetActive();
    return child ? child->GetView() : nullptr;
}

void CMainFrame::OnUpdateDrawingCommand(CCmdUI* ui)
{
    ui->Enable(GetActiveDrawingDoc() != nullptr);
}

void CMainFrame::OnUpdateLayerSetup(CCmdUI* ui)
{
    const CSolvaneView* view = GetActiveDrawingView();
    ui->Enable(view && view->CurrentTool() != kToolDatumEdit);
}

void CMainFrame::OnLayerSetup()
{
    if (!m_pLayerSetup)
        m_pLayerSetup = new CLayerSetupDlg([] { return GetActiveDrawingDoc(); }, IsDrawingOpen, this);
    m_pLayerSetup->show();
    m_pLayerSetup->raise();
    m_pLayerSetup->Refresh();
}

void CMainFrame::OnViewLayers()
{
    if (!m_pLayerFrame)
        return;
    if (m_pLayerFrame->isVisible())
        m_pLayerFrame->hide();
    else
        m_pLayerFrame->ShowWindow();
}

void CMainFrame::OnUpdateViewLayers(CCmdUI* ui)
{
    ui->SetCheck(m_pLayerFrame && m_pLayerFrame->isVisible() ? 1 : 0);
}

void CMainFrame::OnViewLibrary()
{
    // Made at its first showing: its loader reads the library folders
    // only once the user asks for them.
    if (!m_pLibraryFrame)
        m_pLibraryFrame = new CLibraryFrame(std::make_unique<CLibraryDoc>(), this);
    if (m_pLibraryFrame->isVisible())
        m_pLibraryFrame->hide();
    else
        m_pLibraryFrame->ShowWindow();
}

void CMainFrame::OnUpdateViewLibrary(CCmdUI* ui)
{
    ui->SetCheck(m_pLibraryFrame && m_pLibraryFrame->isVisible() ? 1 : 0);
}

void CMainFrame::OnSetScaleUnits()
{
    CSolvaneView* view = GetActiveDrawingView();
    CSolvaneDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return;
    // Whatever the dialog changes before it closes can be rolled back; it
    // records no level when accepted.
    doc->BeforeUnrecordedChange();
    view->UndoHistory().BeginPendingUndo();
    CScaleUnitsDlg dialog(*doc, false, this);
    if (RunModalDialog(dialog) != QDialog::Accepted) {
        view->UndoHistory().DiscardPendingUndo(true);
        return;
    }
    doc->UpdateAllViews(nullptr, kHintPageGrid, nullptr);
    doc->SetModifiedFlag();
    if (const CLayer* active = doc->GetActiveLayer())
        view->SetGridForLayer(active->m_gridIndex);
    MeasureAllLayersAgain(*doc, *view);
    view->ClearResizeShape();
    // Not undoable: the snapshot goes, and with it the redo steps.
    view->UndoHistory().DiscardPendingUndo(false);
    view->UndoHistory().PushUndo(0);
    OnUpdateFrameTitle(true);
}

void CMainFrame::OnDrawingSize()
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    if (!doc)
        return;
    CDrawingSizeDlg dialog(this);
    CDrawingSizeWnd* grid = dialog.GetGrid();
    grid->SetPage(doc->PageWidth(), doc->PageHeight());
    grid->SetPages(doc->PagesAcross(), doc->PagesDown());
    LongRect extents;
    doc->GetExtents(extents, true);
    if (extents.right < extents.left || extents.bottom < extents.top)
        grid->SetMinimumPages(1, 1);
    else
        grid->SetMinimumPages(MinimumPages(extents.right, doc->PageWidth()), MinimumPages(extents.bottom, doc->PageHeight()));
    dialog.m_pageNumberingOrder = doc->PageNumberingOrder();
    dialog.m_printLastPageFirst = doc->PrintLastPageFirst();
    dialog.m_printRegistrationMarks = doc->PrintRegistrationMarks();
    dialog.LoadControls();
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    doc->SetPageGrid(grid->PagesAcross(), grid->PagesDown());
    doc->SetPageNumberingOrder(dialog.m_pageNumberingOrder);
    doc->SetPrintLastPageFirst(dialog.m_printLastPageFirst);
    doc->SetPrintRegistrationMarks(dialog.m_printRegistrationMarks);
    doc->LimitZoomToDrawingSize();
    doc->UpdateAllViews(nullptr, kHintPageGrid, nullptr);
    doc->SetModifiedFlag();
}

void CMainFrame::OnUpdatePosition(CCmdUI* ui)
{
    const CSolvaneDoc* doc = GetActiveDrawingDoc();
    bool any = false;
    if (doc) {
        LongRect extents;
        doc->GetExtents(extents, false);
        any = extents.right >= extents.left && extents.bottom >= extents.top;
    }
    ui->Enable(any);
}

void CMainFrame::OnPosition()
{
    CSolvaneView* view = GetActiveDrawingView();
    CSolvaneDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return;
    CPositionDlg dialog(*doc, this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    view->UndoHistory().PushUndo(kUndoPosition);
    if (dialog.m_offsetX != 0 || dialog.m_offsetY != 0)
        doc->OffsetAllShapes(LongPoint{dialog.m_offsetX, dialog.m_offsetY});
    doc->UpdateAllViews(nullptr, kHintAttributes, nullptr);
    doc->SetModifiedFlag();
}

void CMainFrame::OnEditFieldNames()
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    if (!doc)
        return;
    CFieldNamesDlg dialog(this);
    std::array<QString, CFieldNamesDlg::kFieldCount> names;
    for (int i = 0; i < CFieldNamesDlg::kFieldCount; ++i)
        names[size_t(i)] = CodePage::ToQString(doc->FieldNames()[size_t(i)]);
    dialog.SetNames(names);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    // A '?' standing for a typed character is never stored.
    if (!dialog.NotHeld().isEmpty())
        return;
    names = dialog.GetNames();
    for (int i = 0; i < CFieldNamesDlg::kFieldCount; ++i)
        doc->SetFieldName(size_t(i), CodePage::FromQString(names[size_t(i)]));
    doc->SetModifiedFlag();
}

void CMainFrame::OnEditDashStyle(UINT id)
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    const UINT index = id - kCmdEditLineStyles;
    if (!doc || index >= doc->Tables().m_dashTable.size())
        return;
    CEditLineStyleDlg dialog(doc->Tables().m_dashTable[index], this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    doc->UpdateAllViews(nullptr, kHintAttributes, nullptr);
    doc->SetModifiedFlag();
}

void CMainFrame::OnNewColor()
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    if (!doc)
        return;
    CChooseColorDlg dialog(kNewColorStart, this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    const COLORREF colour = dialog.GetColor();
    const int count = doc->Tables().m_palette.GetEntryCount();
    const PALETTEENTRY entry{GetRValue(colour), GetGValue(colour), GetBValue(colour), 0};
    if (count <= 0) {
        doc->Tables().m_palette.CreatePalette(&entry, 1);
    } else {
        doc->Tables().m_palette.ResizePalette(UINT(count + 1));
        doc->Tables().m_palette.SetPaletteEntries(UINT(count), 1, &entry);
    }
    doc->UpdateAllViews(nullptr, kHintAttributes, nullptr);
    doc->SetModifiedFlag();
}

void CMainFrame::OnEditColors()
{
    // The menu item opens the drawing's colours; the one chosen is edited.
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    if (!doc)
        return;
    CColorMenu menu;
    menu.Create(&doc->Tables().m_palette, kEditColorsTitle, kCmdEditColors);
    const int chosen = menu.ChooseAtCursor(this);
    if (chosen >= 0)
        OnEditColor(kCmdEditColors + UINT(chosen));
}

void CMainFrame::OnEditColor(UINT id)
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    if (!doc)
        return;
    if (id < kFirstEditableColor) {
        AfxMessageBox(kMsgMayNotModifyFill, MB_OK);
        return;
    }
    const UINT index = id - kCmdEditColors - 1;
    if (int(index) >= doc->Tables().m_palette.GetEntryCount())
        return;
    PALETTEENTRY entry{};
    doc->Tables().m_palette.GetPaletteEntries(index, 1, &entry);
    CChooseColorDlg dialog(RGB(entry.peRed, entry.peGreen, entry.peBlue), this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    const COLORREF colour = dialog.GetColor();
    entry = PALETTEENTRY{GetRValue(colour), GetGValue(colour), GetBValue(colour), 0};
    doc->Tables().m_palette.SetPaletteEntries(index, 1, &entry);
    doc->UpdateAllViews(nullptr, kHintAttributes, nullptr);
    doc->SetModifiedFlag();
}

void CMainFrame::OnPageSetup()
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    if (!doc)
        return;
    CPrinterSettings settings = doc->PrinterSettings();
    if (!settings.HasDevMode()) {
        settings.InitPlaceholder();
        doc->SetPrinterSettings(settings);
    }
    QPrinter printer;
    const int paperWidth = settings.GetPaperWidth();
    const int paperLength = settings.GetPaperLength();
    QPageSize size(QPageSize::A4);
    if (paperWidth > 0 && paperLength > 0)
        size = QPageSize(QSizeF(paperWidth / 10.0, paperLength / 10.0), QPageSize::Millimeter);
    else if (settings.GetPaperSize() == CPrinterSettings::kPaperLetter)
        size = QPageSize(QPageSize::Letter);
    printer.setPageSize(size);
    printer.setPageOrientation(settings.GetOrientation() == CPrinterSettings::kLandscape ? QPageLayout::Landscape
                                                                                        : QPageLayout::Portrait);
    QPageSetupDialog dialog(&printer, this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    const QPageLayout layout = printer.pageLayout();
    settings.SetOrientation(short(layout.orientation() == QPageLayout::Landscape ? CPrinterSettings::kLandscape
                                                                                 : CPrinterSettings::kPortrait));
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    settings.SetCustomPaperSize(short(std::lround(mm.width() * 10)), short(std::lround(mm.height() * 10)));
    doc->SetPrinterSettings(settings);
    int width = 0;
    int height = 0;
    doc->GetPrintablePageSize(width, height);
    if (width == doc->PageWidth() && height == doc->PageHeight())
        return;
    doc->SetPageSize(width, height);
    doc->RecalcPages(true);
    doc->UpdateAllViews(nullptr, kHintPageGrid, nullptr);
    doc->SetModifiedFlag();
}

void CMainFrame::OnUpdateRevert(CCmdUI* ui)
{
    const CSolvaneDoc* doc = GetActiveDrawingDoc();
    ui->Enable(doc && !doc->GetPathName().isEmpty() && doc->IsModified());
}

void CMainFrame::OnRevert()
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    if (!doc || doc->GetPathName().isEmpty())
        return;
    const QString path = doc->GetPathName();
    const QString notFound = LoadFormatted(kRevertNotFound, {doc->GetTitle()});
    const QFileInfo file(path);
    if (!file.exists()) {
        AfxMessageBox(notFound, MB_OK);
        return;
    }
    const std::time_t when = file.lastModified().toSecsSinceEpoch();
    char stamp[256] = {};
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(stamp, sizeof stamp, LoadQString(kRevertSavedAt).toLocal8Bit().constData(), &local);
    const QString question = LoadFormatted(kRevertQuestion, {doc->GetTitle()}) + QString::fromLocal8Bit(stamp);
    if (AfxMessageBox(question, MB_OKCANCEL) != IDOK)
        return;
    if (!QFileInfo::exists(path)) {
        AfxMessageBox(notFound, MB_OK);
        return;
    }
    // The file is read into a drawing of its own by the reader of its kind,
    // and taken only when all of it was read: a file that can no longer be
    // read leaves the drawing as it is instead of empty.
    CSolvaneDoc fresh;
    bool read = false;
    // The archive's reader says why it failed itself: no second word.
    bool said = false;
    const DrawingReaders& readers = m_app.Readers();
    FileProblem problem;
    if (fresh.OnNewDocument(&m_app.GetDocumentDefaults())) {
        const FileFormat format = OpenedFormat(FileKindOfFile(path));
        switch (format) {
        case FileFormat::S55: read = readers.readS55 && readers.readS55(fresh, path, problem); break;
        case FileFormat::VQD: read = readers.readVQD && readers.readVQD(fresh, path, problem); break;
        case FileFormat::VQ60: read = readers.readVQ60 && readers.readVQ60(fresh, path, problem); break;
        case FileFormat::OSV: read = readers.readOSV && readers.readOSV(fresh, path, problem); break;
        case FileFormat::Unknown:
        case FileFormat::Stationery:
            read = readers.openArchive && readers.openArchive(fresh, path);
            said = readers.openArchive != nullptr;
            break;
        default: break;
        }
    }
    CMemFile copy(0x10000);
    if (read) {
        try {
            fresh.WriteArchiveFile(copy);
            copy.SeekToBegin();
        } catch (const CException&) {
            read = false;
            said = false;
            problem = FileProblem();
        }
    }
    if (!read) {
        // What the reader found: damaged at a byte, a newer version, no
        // longer a file.
        if (!said)
            ShowFileFailure(FileAction::Open, path, problem);
        return;
    }
    // A text typed in place ends with the drawing it belongs to.
    doc->UpdateAllViews(nullptr, kHintEndTextEdit, nullptr);
    doc->UpdateAllViews(nullptr, kHintDropSelection, nullptr);
    doc->UpdateAllViews(nullptr, kHintBeforeRestore, nullptr);
    if (!doc->ReadArchiveFile(copy))
        return;
    doc->SetModifiedFlag(false);
    doc->UpdateAllViews(nullptr, kHintAfterRestore, nullptr);
    doc->UpdateAllViews(nullptr, kHintLayout, nullptr);
}

void CMainFrame::OnNewPattern()
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    if (!doc || doc->Tables().m_patternCount >= CVersionDoc::kTableSize)
        return;
    const QImage edited = EditPattern(*doc, MakePattern(8, true), this);
    if (edited.isNull())
        return;
    const int index = doc->Tables().AddPattern(PatternToDib(edited));
    if (index < 0)
        return;
    doc->Tables().AppendPackedItem(CPackedItem::kPattern, index);
    doc->UpdateAllViews(nullptr, kHintAttributes, nullptr);
    doc->SetModifiedFlag();
}

void CMainFrame::OnEditPattern(UINT id)
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    if (!doc)
        return;
    if (id == kCmdEditPatterns) {
        // The menu item: the drawing's patterns, the one chosen edited.
        ChooseItem(*doc, kCmdEditPatterns, this, m_app.GetRouter());
        return;
    }
    const int item = PatternItemOf(*doc, id, kCmdEditPatterns);
    if (item >= 0 && doc->Tables().m_packedItems[size_t(item)].GetKind() == CPackedItem::kGradient) {
        if (CGradientPack* gradient = doc->Tables().m_packedItems[size_t(item)].GetGradient())
            EditGradientInPlace(*doc, *gradient, this);
        return;
    }
    const int index = item < 0 ? -1 : PatternIndexOf(*doc, item);
    Dib dib;
    if (index < 0 || !doc->Tables().m_patterns[size_t(index)].Unpack(dib))
        return;
    const QImage pattern = PatternFromDib(dib);
    if (pattern.isNull())
        return;
    const QImage edited = EditPattern(*doc, pattern, this);
    if (edited.isNull() || !doc->Tables().m_patterns[size_t(index)].SetFromDib(PatternToDib(edited)))
        return;
    doc->Tables().RehashPattern(index);
    doc->UpdateAllViews(nullptr, kHintAttributes, nullptr);
    doc->SetModifiedFlag();
}

void CMainFrame::OnDuplicatePattern(UINT id)
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    if (!doc)
        return;
    if (id == kCmdDuplicatePattern) {
        ChooseItem(*doc, kCmdDuplicatePattern, this, m_app.GetRouter());
        return;
    }
    const int item = PatternItemOf(*doc, id, kCmdDuplicatePattern);
    if (item >= 0 && doc->Tables().m_packedItems[size_t(item)].GetKind() == CPackedItem::kGradient) {
        if (const CGradientPack* gradient = doc->Tables().m_packedItems[size_t(item)].GetGradient())
            AddEditedGradient(*doc, *gradient, this);
        return;
    }
    const int index = item < 0 ? -1 : PatternIndexOf(*doc, item);
    Dib dib;
    if (index < 0 || !doc->Tables().m_patterns[size_t(index)].Unpack(dib))
        return;
    const QImage pattern = PatternFromDib(dib);
    if (pattern.isNull())
        return;
    const QImage edited = EditPattern(*doc, pattern, this);
    if (edited.isNull())
        return;
    const int added = doc->Tables().AddPattern(PatternToDib(edited));
    if (added < 0)
        return;
    doc->Tables().AppendPackedItem(CPackedItem::kPattern, added);
    doc->UpdateAllViews(nullptr, kHintAttributes, nullptr);
    doc->SetModifiedFlag();
}

void CMainFrame::OnNewGradient()
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    if (!doc)
        return;
    // White at the left end to black at the right.
    CGradientPack start;
    start.m_positions = {0.0, 1.0};
    start.m_colors = {0x00FFFFFF, 0x00000000};
    AddEditedGradient(*doc, start, this);
}
