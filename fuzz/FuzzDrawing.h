#pragma once
// What the file fuzz targets compare between a drawing read and the same
// drawing written and read again.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"

// The objects in the drawing's layers (a group counts once).
inline int CountObjects(const CSolvaneDoc& doc)
{
    int n = 0;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        n += doc.GetLayer(i)->m_shapes.GetSize();
    return n;
}

// Whether the second drawing has as many layers and objects as the first.
inline bool SameLayersAndObjects(const CSolvaneDoc& first, const CSolvaneDoc& second)
{
    return first.GetLayerCount() == second.GetLayerCount() && CountObjects(first) == CountObjects(second);
}

#include "platform/File.h"
#include "platform/NoCoverage.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <span>
#include <vector>

namespace fuzz {

// Puts a drawing that was used back to what a document is when just
// constructed: its contents let go, every member the constructor sets set
// so again (from a document constructed once and kept), and, with
// `withTables`, the pattern and gradient tables empty again. Making a new
// drawing calls the table set-up, which empties and fills the whole of both
// tables itself; the table reset is only for a bare document. The same
// drawing as a new one, without constructing and destroying thousands of
// table entries for every input: tests/document/DrawingResetTest.cpp
// compares the whole archive form of drawings so reset, after reading each
// seed of the file targets, with a new document's.
// (Without the fuzzers' coverage instrumentation: the same work whatever the
// input, over thousands of table entries.)
SOLVANE_NO_COVERAGE inline void ResetToConstructed(CSolvaneDoc& doc, bool withTables)
{
    static const CSolvaneDoc* const made = new CSolvaneDoc;
    doc.DeleteContents();
    doc.SetPathName(made->GetPathName());
    doc.SetTitle(made->GetTitle());
    doc.SetModifiedFlag(made->IsModified());
    doc.Tables().m_archiveVersion = made->Tables().m_archiveVersion;
    if (withTables) {
        for (CPackedDIB& pattern : doc.Tables().m_patterns) {
            if (!pattern.IsEmpty())
                pattern.Free();
        }
        doc.Tables().m_patternHashes = made->Tables().m_patternHashes;
        for (CGradientPack& gradient : doc.Tables().m_gradients) {
            if (!gradient.IsEmpty())
                gradient.Empty();
        }
        doc.Tables().m_packedItems.clear();
        doc.Tables().m_patternCount = made->Tables().m_patternCount;
        doc.Tables().m_gradientCount = made->Tables().m_gradientCount;
    }
    doc.SetUnitCode(made->UnitCode());
    doc.SetHideMetric(made->HideMetric());
    doc.SetLengthPrecision(made->LengthPrecision());
    doc.SetAnglePrecision(made->AnglePrecision());
    doc.SetSnapToObject(made->SnapToObject());
    doc.SetHidePageBreaks(made->HidePageBreaks());
    doc.SetHideGridLines(made->HideGridLines());
    doc.SetRulersShown(made->RulersShown());
    doc.SetStandardRulers(made->StandardRulers());
    doc.SetLayerSetupFlag(made->LayerSetupFlag());
    doc.SetOrigin(made->Origin());
    doc.SetEnglishUnits(made->EnglishUnits());
    doc.SetResolution(made->Resolution());
    doc.SetZoom(made->ZoomLevel(), made->ZoomFactor());
    doc.SetPreviousZoom(made->PreviousZoomLevel(), made->PreviousZoomFactor());
    doc.SetPreviousScroll(made->PreviousScroll());
    doc.SetPageSize(made->PageWidth(), made->PageHeight());
    doc.SetPageGrid(made->PagesAcross(), made->PagesDown());
    doc.SetPageNumberingOrder(made->PageNumberingOrder());
    doc.SetPrintLastPageFirst(made->PrintLastPageFirst());
    doc.SetActiveLayerIndex(made->ActiveLayerIndex());
    doc.SetActiveLayerTempShown(made->ActiveLayerTempShown());
    doc.SetDefaultLayerScale(made->DefaultLayerScale());
    doc.SetHideText(made->HideText());
    doc.SetDefaultPen(made->DefaultPen());
    doc.SetDefaultFill(made->DefaultFill());
    doc.SetDefaultParallel(made->DefaultParallel());
    doc.SetDefaultText(made->DefaultText());
    doc.SetDefaultDimStandard(made->DefaultDimStandard());
    doc.SetDefaultDimFormats(made->DefaultDimFormats());
    doc.SetDefaultDimEndMarks(made->DefaultDimEndMarks());
    doc.SetFieldNames(made->FieldNames());
    doc.Tables().m_hideFills = made->Tables().m_hideFills;
    doc.Tables().m_dashTable = made->Tables().m_dashTable;
    doc.SetPrinterSettings(made->PrinterSettings());
    doc.SetPrintRegistrationMarks(made->PrintRegistrationMarks());
    doc.SetCustomScale(made->CustomScaleNumerator(), made->CustomScaleDenominator());
    doc.SetAngleSnap(made->AngleSnap());
    doc.SetSlideShowDelay(made->SlideShowDelay());
    doc.SetSlideShowMasterLayer(made->SlideShowMasterLayer());
    doc.SetNativeFile(made->NativeFile());
    doc.SetStationery(made->Stationery());
    doc.SetMaxZoomLevel(made->MaxZoomLevel());
    doc.SetLayersDrawable(made->LayersDrawable());
    doc.SetPageSizeFromPrinter(made->PageSizeFromPrinter());
    // The unit formatter follows the units set above.
    doc.RefreshDimUnit();
}

// Room for one drawing, kept for the whole process: a drawing is some
// 250 KB, which the address sanitizer would map afresh (and fill) for
// every input if it came from the heap, and which as a local makes a stack
// frame as large. The document is constructed once; a drawing let go is
// reset in place (ResetToConstructed) and made again at once, so that what
// an input allocated is freed within that input (the fuzzer takes more
// allocations than frees in a run for a possible leak, and checks).
class DrawingSlot {
public:
    // Whether a new drawing takes its paper from the printer, as a drawing
    // opened in a window does, or is made as for a look, without a question
    // to the print system.
    bool pageFromPrinter = true;

    DrawingSlot() = default;
    DrawingSlot(const DrawingSlot&) = delete;
    DrawingSlot& operator=(const DrawingSlot&) = delete;
    ~DrawingSlot()
    {
        if (m_constructed)
            Doc().~CSolvaneDoc();
    }

    // A new drawing in the slot, in place of the one there.
    CSolvaneDoc& MakeNew() { return Make(Kind::New); }
    // A document as constructed, not yet made a new drawing.
    CSolvaneDoc& MakeBare() { return Make(Kind::Bare); }
    // Lets the drawing go: the slot holds none until one is made again. The
    // next one of its kind is made now.
    void Clear()
    {
        if (!m_doc)
            return;
        m_doc = nullptr;
        Prepare(m_kind);
    }
    CSolvaneDoc* Get() const { return m_doc; }

private:
    enum class Kind { None, New, Bare };

    CSolvaneDoc& Doc() { return *std::launder(reinterpret_cast<CSolvaneDoc*>(m_storage)); }
    CSolvaneDoc& Make(Kind kind)
    {
        if (m_doc || m_ready != kind || (kind == Kind::New && m_readyFromPrinter != pageFromPrinter))
            Prepare(kind);
        m_ready = Kind::None;
        m_kind = kind;
        m_doc = &Doc();
        return *m_doc;
    }
    void Prepare(Kind kind)
    {
        if (!m_constructed) {
            new (m_storage) CSolvaneDoc;
            m_constructed = true;
        } else {
            // A new drawing's table set-up empties and fills both tables.
            ResetToConstructed(Doc(), kind == Kind::Bare);
        }
        if (kind == Kind::New) {
            if (!pageFromPrinter)
                Doc().SetPageSizeFromPrinter(0);
            Doc().OnNewDocument(nullptr);
            m_readyFromPrinter = pageFromPrinter;
        }
        m_ready = kind;
    }

    alignas(CSolvaneDoc) unsigned char m_storage[sizeof(CSolvaneDoc)];
    bool m_constructed = false;
    // What the document is ready as, not yet handed out.
    Kind m_ready = Kind::None;
    bool m_readyFromPrinter = true;
    // What it was made as when handed out.
    Kind m_kind = Kind::None;
    CSolvaneDoc* m_doc = nullptr;
};

// Lets a slot's drawing go when an input is done with it.
struct ClearWhenDone {
    DrawingSlot& slot;
    ~ClearWhenDone() { slot.Clear(); }
};

// What a file or form written into a memory file kept for the process
// holds: its memory is allocated once rather than with every input.
inline std::span<const BYTE> Written(CMemFile& file, const std::function<void(CFile&)>& write)
{
    file.SetLength(0);
    file.Seek(0, CFile::begin);
    write(file);
    return {file.GetData(), std::size_t(file.GetLength())};
}

// The whole drawing in the archive form, item list included: everything a
// refused file must leave as it was (the pattern and gradient tables as
// they are kept, the palette, the settings, the layers and what they hold).
inline std::span<const BYTE> State(CSolvaneDoc& doc)
{
    static CMemFile file;
    return Written(file, [&](CFile& out) { doc.WriteArchiveFile(out); });
}

inline bool Same(std::span<const BYTE> a, std::span<const BYTE> b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Reads an input into the slot's drawing, which every input finds as the
// same new drawing. A refusal must leave all of it as it was (as the
// archive form holds it), and the drawing so left is that drawing still and
// serves the next input. The drawing that took the input is returned; the
// caller lets it go when done with it (ClearWhenDone).
template <class ReadFn>
CSolvaneDoc* ReadIntoNewDrawing(DrawingSlot& slot, ReadFn&& read)
{
    CSolvaneDoc& doc = slot.Get() ? *slot.Get() : slot.MakeNew();
    static const std::vector<BYTE> before = [&] {
        const std::span<const BYTE> state = State(doc);
        return std::vector<BYTE>(state.begin(), state.end());
    }();
    if (read(doc))
        return &doc;
    if (!Same(State(doc), before))
        std::abort();
    return nullptr;
}

} // namespace fuzz
