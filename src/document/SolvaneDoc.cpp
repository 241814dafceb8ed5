/*
 * Gives a drawing document its starting palette, patterns, gradients and dash table, keeps its
 * reports and saved views, composes its title text and frees what it owns. Reports and saved views
 * are raw pointers owned by the document, so removing one takes it out of its list and deletes it
 * in the same method. Adding or removing a report sets the modified flag, while the saved view
 * methods leave that flag alone. DeleteContents leaves the lists empty and the document ready to
 * be filled again, and the destructor relies on it too.
 */
#include "document/SolvaneDoc.h"

#include "document/DocumentPrompts.h"
#include "document/FactoryTables.h"
#include "document/Layer.h"
#include "document/SavedView.h"
#include "document/ScaleTables.h"
#include "document/VQReport.h"
#include "ids/StringIds.h"
#include "platform/CodePage.h"
#include "platform/DibSection.h"
#include "platform/Exceptions.h"
#include "platform/NoCoverage.h"
#include "platform/Resources.h"

#include <algorithm>
#include <array>

namespace {

// The factory gradients, made once likewise.
const std::array<CGradientPack, kFactoryGradientCount>& FactoryGradients()
{
    // Built on the first call and shared by all documents after that.
    static const std::array<CGradientPack, kFactoryGradientCount> gradients = [] {
        std::array<CGradientPack, kFactoryGradientCount> made;
        for (int i = 0; i < kFactoryGradientCount; ++i)
            made[size_t(i)] = FactoryGradient(i);
        return made;
    }();
    return gradients;
}

} // namespace

CSolvaneDoc::CSolvaneDoc()
{
    // The tables hold the factory counts; OnNewDocument or a file fills them.
    Tables().m_patternCount = kFactoryPatternCount;
    Tables().m_gradientCount = kFactoryGradientCount;
}

CSolvaneDoc::~CSolvaneDoc()
{
    // A virtual call made in a destructor runs this class's version, so an override in a derived
    // class is not reached from here.
    DeleteContents();
}

// ---- factory tables ---------------------------------------------------------

SOLVANE_NO_COVERAGE void CSolvaneDoc::SetFactoryTables()
{
    DrawingTables& tables = Tables();
    SetPaletteEntries(FactoryPalette().data(), kFactoryPaletteSize);

    // Only the entries in use are touched: a new document's thousands of
    // entries are empty already.
    for (CPackedDIB& pattern : tables.m_patterns) {
        if (!pattern.IsEmpty())
            pattern.Free();
    }
    tables.m_patternHashes.fill(0);
    // The factory gradients' entries are assigned over below, keeping the
    // room a drawing made again in the same document already has for them.
    for (size_t i = kFactoryGradientCount; i < tables.m_gradients.size(); ++i) {
        if (!tables.m_gradients[i].IsEmpty())
            tables.m_gradients[i].Empty();
    }
    // The pattern count doubles as the next free slot in the loop below, so it must be back at 0
    // before the first pattern goes in.
    tables.m_patternCount = 0;
    tables.m_gradientCount = 0;
    tables.m_packedItems.clear();
    // The entries AddPattern would make, with the hashes already known.
    for (const FactoryPattern& pattern : FactoryPatterns()) {
        // The first empty factory pattern ends the loop, which keeps the used slots without gaps
        // from 0 to the count less one, each hash at its pattern's index.
        if (pattern.packed.IsEmpty())
            break;
        tables.m_patterns[size_t(tables.m_patternCount)].Share(pattern.packed.GetBlock());
        tables.m_patternHashes[size_t(tables.m_patternCount)] = pattern.hash;
        ++tables.m_patternCount;
    }
    for (const CGradientPack& gradient : FactoryGradients())
        tables.AddGradient(gradient);
    // Done once both tables are complete: 71 patterns and 8 gradients reserve room for 79 items.
    tables.m_packedItems.reserve(size_t(tables.m_patternCount + tables.m_gradientCount));
    tables.AppendMissingPackedItems();

    tables.m_dashTable = FactoryDashTable();
}

void CSolvaneDoc::SetPaletteEntries(const PALETTEENTRY* entries, int count)
{
    CPalette& palette = Tables().m_palette;
    palette.DeleteObject();
    // A palette of one entry, grown to the count, as a loaded palette is made.
    const PALETTEENTRY first{};
    palette.CreatePalette(&first, 1);
    // A negative count is taken as 0, since -1 converted to UINT would ask for 4294967295 entries.
    palette.ResizePalette(UINT(std::max(count, 0)));
    if (count > 0)
        palette.SetPaletteEntries(0, UINT(count), entries);
}

// ---- reports and saved views --------------------------------------------------

CVQReport* CSolvaneDoc::AddReport(const char* name)
{
    auto* report = new CVQReport(true);
    if (name) {
        CString chosen(name);
        // The answer is tested again, so the loop ends with an unused name or a cancel. The report
        // is not in the list yet, and a cancel leaves the document unchanged.
        while (!IsReportNameUnique(chosen.c_str())) {
            if (!DocumentPrompts::Current().AskName(kReportWord, chosen)) {
                delete report;
                return nullptr;
            }
        }
        report->m_name = chosen;
    } else {
        const CString pattern = LoadString(kUntitledReportString);
        // With three reports the first number tried is 4, then 5 if that name is taken; lower
        // numbers that have become free are not looked for.
        for (int counter = int(m_reports.size()) + 1;; ++counter) {
            CString candidate;
            candidate.Format(pattern.c_str(), counter);
            if (IsReportNameUnique(candidate.c_str())) {
                report->m_name = candidate;
                break;
            }
        }
    }
    m_reports.push_back(report);
    SetModifiedFlag();
    return report;
}

void CSolvaneDoc::RemoveReport(int index)
{
    if (index < 0 || size_t(index) >= m_reports.size())
        throw CInvalidArgException();
    CVQReport* report = m_reports[size_t(index)];
    // The views hear of it while the report is still alive and listed, because the hint carries
    // its pointer.
    UpdateAllViews(nullptr, kHintReportRemoved, report);
    m_reports.erase(m_reports.begin() + index);
    if (m_pCurrentReport == report)
        m_pCurrentReport = nullptr;
    delete report;
    SetModifiedFlag();
}

bool CSolvaneDoc::IsReportNameUnique(const char* name) const
{
    // Every listed report is compared, so a report already in the list makes its own name count as
    // used.
    return std::none_of(m_reports.begin(), m_reports.end(),
                        [name](const CVQReport* r) { return r->m_name == name; });
}

CVQReport* CSolvaneDoc::FindReportById(int id) const
{
    for (CVQReport* report : m_reports) {
        if (report->m_uniqueId == id)
            return report;
    }
    return nullptr;
}

void CSolvaneDoc::InsertSavedView(std::size_t at, CSavedView* view)
{
    // A position past the end is clamped: 9 in a list of three inserts at 3, the end.
    m_savedViews.insert(m_savedViews.begin() + std::ptrdiff_t(std::min(at, m_savedViews.size())), view);
}

void CSolvaneDoc::DeleteSavedView(std::size_t index)
{
    if (index >= m_savedViews.size())
        return;
    CSavedView* view = m_savedViews[index];
    m_savedViews.erase(m_savedViews.begin() + std::ptrdiff_t(index));
    delete view;
}

void CSolvaneDoc::DeleteAllSavedViews()
{
    for (CSavedView* view : m_savedViews)
        delete view;
    m_savedViews.clear();
}

// ---- titles -----------------------------------------------------------------

void CSolvaneDoc::GetTitleWithLayerAndScale(CString& out) const
{
    out.Empty();
    const CLayer* layer = GetActiveLayer();
    if (!layer)
        return;
    CString scale;
    // The custom index -1 has no table entry, so the text comes from the document's own ratio.
    if (layer->m_scaleIndex == kCustomScale)
        scale.Format("%d : %d", m_customScaleNumerator, m_customScaleDenominator);
    else
        scale = LoadString(ScaleNameId(m_englishUnits != 0, layer->m_scaleIndex));
    const CString title = CodePage::FromQString(GetTitle());
    const CString name = CodePage::FromUtf8(layer->m_name);
    out.Format("%s - %s - %s", title.c_str(), name.c_str(), scale.c_str());
}

// ---- document life ----------------------------------------------------------

void CSolvaneDoc::DeleteContents()
{
    DeleteAllLayers();
    DeleteAllSavedViews();
    for (CVQReport* report : m_reports)
        delete report;
    m_reports.clear();
    // It pointed into the list just freed.
    m_pCurrentReport = nullptr;
    Tables().m_palette.DeleteObject();
}
