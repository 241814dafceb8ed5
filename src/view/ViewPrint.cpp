/*
 * Turns page numbers into parts of the drawing and paints them. PrintPages clamps the range to
 * PrintPageCount and calls PrintPage for each page, which takes the slide and origin from
 * PlacePrintPage and the scale from PrintScale and joins them in the mapper the layers draw
 * through. The count and the placing rest on the same tiles per slide, so a change to one must be
 * matched in the other.
 */
#include "view/ViewPrint.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "render/DrawContext.h"
#include "render/FactorMapper.h"

#include <QPrinter>

#include <algorithm>

namespace {

int TilesPerSlide(const CSolvaneDoc& doc)
{
    return std::max(1, doc.PagesAcross()) * std::max(1, doc.PagesDown());
}

bool Reduced(const PrintJob& job)
{
    return job.mode == PrintJob::kSlides && job.reducedToFit;
}

} // namespace

int PrintPageCount(const CSolvaneDoc& doc, const PrintJob& job)
{
    if (job.mode != PrintJob::kSlides)
        return TilesPerSlide(doc);
    // The master layer is no slide of its own: 3 layers with a master on a 2 by 2 page grid give 2
    // slides and 8 pages. Without any layer the count would be -1, hence the clamp below.
    const int slides = job.layer1Master ? doc.GetLayerCount() - 1 : doc.GetLayerCount();
    return (job.reducedToFit ? 1 : TilesPerSlide(doc)) * std::max(0, slides);
}

PrintPagePlace PlacePrintPage(const CSolvaneDoc& doc, const PrintJob& job, int page)
{
    PrintPagePlace place;
    const int index = std::max(0, page - 1);
    // A reduced slide fills one sheet, so the origin stays at 0,0 and the tile order plays no
    // part.
    if (Reduced(job)) {
        place.slide = index;
        return place;
    }
    const int tiles = TilesPerSlide(doc);
    const int across = std::max(1, doc.PagesAcross());
    const int down = std::max(1, doc.PagesDown());
    place.slide = index / tiles;
    int tile = index % tiles;
    // The order is reversed within each slide; the slides themselves still come first to last.
    if (doc.PrintLastPageFirst())
        tile = tiles - tile - 1;
    int column = 0;
    int row = 0;
    // With 3 pages across and 2 down, tile 4 is column 1, row 1 here, but column 2, row 0 in the
    // other order.
    if (doc.PageNumberingOrder() == 1) {
        column = tile % across;
        row = tile / across;
    } else {
        column = tile / down;
        row = tile % down;
    }
    place.origin.x = Fixed(std::int64_t(doc.PageWidth()) * column * 65536);
    place.origin.y = Fixed(std::int64_t(doc.PageHeight()) * row * 65536);
    return place;
}

double PrintScale(const CSolvaneDoc& doc, const PrintJob& job, int printableWidth, int printableHeight,
                  int pixelsPerInch)
{
    if (Reduced(job)) {
        const double wide = double(std::max(1, doc.PagesAcross())) * std::max(1, doc.PageWidth());
        const double tall = double(std::max(1, doc.PagesDown())) * std::max(1, doc.PageHeight());
        // The smaller ratio keeps both sides on the sheet: 3000 by 2000 pixels for 1500 by 500
        // units gives 2, not 4.
        return std::min(printableWidth / wide, printableHeight / tall);
    }
    return pixelsPerInch / (doc.EnglishUnits() ? 72.0 : 71.12);
}

void PrintPage(CDC& dc, CSolvaneDoc& doc, const PrintJob& job, int page)
{
    const int width = dc.GetDeviceCaps(HORZRES);
    const int height = dc.GetDeviceCaps(VERTRES);
    const int dpi = dc.GetDeviceCaps(LOGPIXELSX);
    const PrintPagePlace place = PlacePrintPage(doc, job, page);

    // The marks are in device pixels, apart from the mapper, so they stay at the sheet's corners
    // whatever the scale.
    if (doc.PrintRegistrationMarks()) {
        const int L = dpi / 25;
        const int R = width - 1;
        const int B = height - 1;
        const POINT marks[4][3] = {
            {{0, L}, {0, 0}, {L + 1, 0}},
            {{R - L, 0}, {R, 0}, {R, L + 1}},
            {{0, B - L}, {0, B}, {L + 1, B}},
            {{R - L, B}, {R, B}, {R, B - L - 1}},
        };
        for (const auto& mark : marks)
            dc.Polyline(mark, 3);
    }

    CFactorMapper mapper(PrintScale(doc, job, width, height, dpi), place.origin);
    CDrawContext context(&dc, &mapper, &doc.Tables());
    auto draw = [&](int index) {
        if (index >= 0 && index < doc.GetLayerCount() && doc.GetLayer(index))
            doc.GetLayer(index)->Draw(&context, true, false, nullptr);
    };
    switch (job.mode) {
    case PrintJob::kActiveLayer:
        draw(doc.ActiveLayerIndex());
        break;
    case PrintJob::kSlides:
        // The master is drawn first so that the slide lies over it; slide 0 is then layer index 1.
        if (job.layer1Master) {
            draw(0);
            draw(place.slide + 1);
        } else {
            draw(place.slide);
        }
        break;
    default:
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            draw(i);
        break;
    }
}

bool PrintPages(QPrinter& printer, CSolvaneDoc& doc, const PrintJob& job, int first, int last)
{
    first = std::max(1, first);
    last = std::min(last, PrintPageCount(doc, job));
    if (first > last)
        return true;
    CDC dc(printer);
    // A printer that cannot be painted (a file that cannot be made) prints
    // nothing.
    if (!dc.BeginGraphics())
        return false;
    dc.EndGraphics();
    for (int page = first; page <= last; ++page) {
        // The printer already stands on its first page, so a new one is asked for only between
        // pages.
        if (page > first && !printer.newPage())
            return false;
        PrintPage(dc, doc, job, page);
    }
    return true;
}
