// Drawing values that a file brings are brought into their valid ranges on
// opening, so that the view lays out, paints, scrolls and zooms them without
// overflowing and the drawing's lengths never read "inf".

#include "ViewTestSupport.h"

#include "document/DocumentArchiveBuilder.h"
#include "document/ScaleTables.h"
#include "platform/Archive.h"

#include <QTemporaryFile>

#include <climits>
#include <cmath>
#include <functional>

namespace {

// Opens drawings whose stored values are out of range and checks what the document makes of them.
// Each case changes a default set of archive fields, which is built into bytes, written to a
// temporary file and opened by the fixture's document. After the case's own check, each drawing
// goes through the same steps: a length and an area are formatted, then the view is shown,
// scrolled, and zoomed in and out, with a picture expected after each repaint. The document is
// shared by the cases, so the old view is dropped before the next file is opened.
class OpenedDrawingValues : public ViewFixture {
protected:
    // Opens the archive as a drawing file is opened.
    bool Open(const QByteArray& bytes)
    {
        QTemporaryFile file;
        if (!file.open() || file.write(bytes) != bytes.size())
            return false;
        // Closing flushes the buffered bytes, so the document reads the whole file. The file
        // itself stays until the QTemporaryFile is destroyed on return, so it must be read within
        // this call.
        file.close();
        // Key state and page size are set before each opening, so that neither depends on what an
        // earlier case or test left.
        KeyState().SetDown(VK_MENU, false);
        m_doc.SetPageSizeFromPrinter(0);
        return m_doc.OnOpenDocument(file.fileName(), nullptr, false);
    }
};

// Layers of the given scale indices.
std::function<void(CArchive&)> LayersOfScales(std::vector<int> scales)
{
    // The scales are captured by value because the function is stored in the fields and runs
    // later, when the archive is built.
    return [scales](CArchive& ar) {
        std::vector<CLayer*> list;
        for (int scale : scales) {
            auto* layer = new CLayer;
            layer->m_scaleIndex = scale;
            list.push_back(layer);
        }
        // The layers are needed only for writing; they are deleted once their bytes are in the
        // archive.
        SerializeObjects(ar, list);
        for (CLayer* layer : list)
            delete layer;
    };
}

TEST_F(OpenedDrawingValues, OutOfRangeValuesAreBroughtIntoRangeAndPaintSafely)
{
    // write runs before the archive is built and may override any default; check runs on the
    // opened document, before anything is shown.
    struct Case {
        const char* what;
        std::function<void(DocumentArchiveFields&)> write;
        std::function<void(const CSolvaneDoc&)> check;
    };
    const Case cases[] = {
        {"the largest zoom code", [](auto& s) { s.zoomCode = 0x7FFF; },
         [](const CSolvaneDoc& d) {
             // The zoom is held either as a level or as a factor. A code that ends as a level
             // leaves the factor at 0.0, while the code for 1.5 leaves the level at 0. Codes 32767
             // and 30 both stop at level 5, and -32768 stops at -3.
             EXPECT_EQ(d.ZoomLevel(), 5);
             EXPECT_EQ(d.ZoomFactor(), 0.0);
         }},
        {"the smallest zoom code", [](auto& s) { s.zoomCode = std::int16_t(0x8000); },
         [](const CSolvaneDoc& d) {
             EXPECT_EQ(d.ZoomLevel(), -3);
             EXPECT_EQ(d.ZoomFactor(), 0.0);
         }},
        {"a deep level code", [](auto& s) { s.zoomCode = 30; },
         [](const CSolvaneDoc& d) {
             EXPECT_EQ(d.ZoomLevel(), 5);
             EXPECT_EQ(d.ZoomFactor(), 0.0);
         }},
        {"a zoom code of 1.5 stays", [](auto& s) { s.zoomCode = 19168; },
         [](const CSolvaneDoc& d) {
             EXPECT_EQ(d.ZoomLevel(), 0);
             EXPECT_NEAR(d.ZoomFactor(), 1.5, 0.001);
         }},
        {"the largest previous zoom code", [](auto& s) { s.previousZoomCode = 0x7FFF; },
         [](const CSolvaneDoc& d) {
             EXPECT_EQ(d.PreviousZoomLevel(), 5);
             EXPECT_EQ(d.PreviousZoomFactor(), 0.0);
         }},
        {"the largest resolution", [](auto& s) { s.resolution = INT_MAX; },
         [](const CSolvaneDoc& d) { EXPECT_EQ(d.Resolution(), 72); }},
        {"no resolution", [](auto& s) { s.resolution = 0; },
         [](const CSolvaneDoc& d) { EXPECT_EQ(d.Resolution(), 72); }},
        {"no resolution, metric", [](auto& s) { s.resolution = 0; s.unitCode = 1; s.defaultScale = 6; },
         [](const CSolvaneDoc& d) { EXPECT_EQ(d.Resolution(), 28); }},
        {"a metric resolution stays", [](auto& s) { s.resolution = 28; s.unitCode = 1; s.defaultScale = 6; },
         [](const CSolvaneDoc& d) { EXPECT_EQ(d.Resolution(), 28); }},
        {"the origin at the integer limits", [](auto& s) { s.originX = INT_MIN; s.originY = INT_MAX; },
         [](const CSolvaneDoc& d) {
             // Origins carry 16 fraction bits, so INT_MIN stands for -32768 whole units. It is
             // held to the drawing area's width of 12846, and INT_MAX to its height of 12854;
             // shifted by 16, both still fit in an int.
             EXPECT_EQ(d.Origin().x, -(12846 << 16));
             EXPECT_EQ(d.Origin().y, 12854 << 16);
         }},
        {"an origin on the drawing stays", [](auto& s) { s.originX = 0x120000; s.originY = 0x340000; },
         [](const CSolvaneDoc& d) { EXPECT_EQ(d.Origin(), (LongPoint{0x120000, 0x340000})); }},
        {"huge precisions", [](auto& s) { s.lengthPrecision = INT_MAX; s.anglePrecision = INT_MAX; },
         [](const CSolvaneDoc& d) {
             EXPECT_EQ(d.LengthPrecision(), 4);
             EXPECT_EQ(d.AnglePrecision(), 3);
             // The dimension unit has its own copy of the precision, which must show the limited
             // value and not the one from the file.
             EXPECT_EQ(d.DimUnit().m_lengthPrecision, 4);
         }},
        {"negative precisions", [](auto& s) { s.lengthPrecision = INT_MIN; s.anglePrecision = -1; },
         [](const CSolvaneDoc& d) {
             EXPECT_EQ(d.LengthPrecision(), 0);
             EXPECT_EQ(d.AnglePrecision(), 0);
         }},
        {"no page", [](auto& s) { s.pageWidth = 0; s.pageHeight = -792; },
         [](const CSolvaneDoc& d) {
             // A zero width and a negative height are both replaced by a usable size, not raised
             // to the smallest positive one.
             EXPECT_EQ(d.PageWidth(), 558);
             EXPECT_EQ(d.PageHeight(), 805);
         }},
        {"a page past the drawing area", [](auto& s) { s.pageWidth = INT_MAX; s.pageHeight = 20000; },
         [](const CSolvaneDoc& d) {
             EXPECT_EQ(d.PageWidth(), 12846);
             EXPECT_EQ(d.PageHeight(), 12854);
         }},
        {"page grids past the drawing area", [](auto& s) { s.pagesAcross = INT_MAX; s.pagesDown = 0; },
         [](const CSolvaneDoc& d) {
             // The integer division gives 20, so 21 pages are kept: 20 pages of 612 reach 12240
             // and fall short of 12846, while 21 reach 12852.
             EXPECT_EQ(d.PagesAcross(), 12846 / 612 + 1);
             EXPECT_EQ(d.PagesDown(), 1);
         }},
        {"scale indices outside the table", [](auto& s) {
             // 27 is one past the highest index kept, as the layer with 26 shows.
             s.defaultScale = 27;
             s.layers = LayersOfScales({0, 1000, -7, 26, -1});
             s.activeLayer = 0;
         },
         [](const CSolvaneDoc& d) {
             EXPECT_EQ(d.DefaultLayerScale(), 4);
             ASSERT_EQ(d.Layers().size(), 5u);
             // 0, 1000 and -7 fall back to 4, while 26 and -1 stay. -1 is valid because it selects
             // the custom ratio, as the next cases do.
             const int expected[] = {4, 4, 4, 26, -1};
             for (size_t i = 0; i < 5; ++i)
                 EXPECT_EQ(d.Layers()[i]->m_scaleIndex, expected[i]) << i;
         }},
        {"a custom ratio of nothing", [](auto& s) {
             s.defaultScale = -1;
             s.customNumerator = 0;
             s.customDenominator = 0;
             s.layers = LayersOfScales({-1});
             s.activeLayer = 0;
         },
         [](const CSolvaneDoc& d) {
             // The choice of a custom ratio is kept and only its numbers are replaced; 0 to 0
             // becomes 1 to 1, so dividing by the numerator gives a finite length.
             EXPECT_EQ(d.DefaultLayerScale(), -1);
             EXPECT_EQ(d.CustomScaleNumerator(), 1);
             EXPECT_EQ(d.CustomScaleDenominator(), 1);
         }},
        {"a custom ratio past 16 bits", [](auto& s) {
             s.defaultScale = -1;
             s.customNumerator = INT_MIN;
             s.customDenominator = 70000;
         },
         [](const CSolvaneDoc& d) {
             // Numbers that do not fit are replaced by 1, not cut to 16 bits, which would turn
             // 70000 into 4464.
             EXPECT_EQ(d.CustomScaleNumerator(), 1);
             EXPECT_EQ(d.CustomScaleDenominator(), 1);
         }},
        {"a custom ratio stays", [](auto& s) {
             s.defaultScale = -1;
             s.customNumerator = 3;
             s.customDenominator = 400;
         },
         [](const CSolvaneDoc& d) {
             EXPECT_EQ(d.CustomScaleNumerator(), 3);
             EXPECT_EQ(d.CustomScaleDenominator(), 400);
         }},
        {"an angle snap choice past the choices", [](auto& s) { s.angleChoice = 18; },
         [](const CSolvaneDoc& d) {
             // A choice outside the range becomes -1 with no divisions, not the nearest valid
             // choice.
             EXPECT_EQ(d.AngleSnap().GetSelection(), -1);
             EXPECT_EQ(d.AngleSnap().GetDivisions(), 0);
         }},
        {"a negative angle snap choice", [](auto& s) { s.angleChoice = INT_MIN; },
         [](const CSolvaneDoc& d) { EXPECT_EQ(d.AngleSnap().GetSelection(), -1); }},
        {"an angle snap choice it holds stays", [](auto& s) { s.angleChoice = 13; },
         [](const CSolvaneDoc& d) {
             EXPECT_EQ(d.AngleSnap().GetSelection(), 13);
             EXPECT_EQ(d.AngleSnap().GetDivisions(), 72);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropped first, so no view of the previous case is attached while the document's contents
        // are replaced.
        m_view.reset();
        DocumentArchiveFields fields;
        // One layer with a valid scale index is the starting point, so the only odd values are the
        // ones the case writes; cases about layers replace it.
        fields.layers = LayersOfScales({4});
        fields.activeLayer = 0;
        c.write(fields);
        ASSERT_TRUE(Open(BuildDocumentArchive(fields)));
        c.check(m_doc);

        // Lengths and areas read as numbers at the active layer's scale.
        ScalePair scale;
        m_doc.GetActiveLayerScale(scale);
        EXPECT_GT(scale.numerator, 0);
        EXPECT_GT(scale.denominator, 0);
        // The length is 72 units at full size, turned into drawing units by the scale: at 3 to 400
        // it is 72 * 400 / 3 = 9600, times 65536 for the fraction bits. The area is 72 * 72 =
        // 5184, with 65536 twice because both sides carry those bits. The doubles keep the
        // products from overflowing an int.
        for (const CString& text : {m_doc.DimUnit().FormatLength(72.0 * 65536.0 * scale.denominator / scale.numerator, false),
                                    m_doc.DimUnit().FormatArea(5184.0 * 65536.0 * 65536.0)}) {
            EXPECT_EQ(text.find("inf"), CString::npos) << text;
            EXPECT_EQ(text.find("nan"), CString::npos) << text;
        }

        m_doc.AddShape(new SolidRect(100, 100, 200, 200, RGB(0, 0, 255)));
        Show();
        // The scroll code packs two codes, one per byte. SB_BOTTOM is sent first in the high byte
        // and then in the low one, with 0xFF in the other, so each direction is scrolled to its
        // end separately.
        m_view->OnScroll(0x00FF | (CSolvaneView::SB_BOTTOM << 8), 0, true);
        m_view->OnScroll(0xFF00 | CSolvaneView::SB_BOTTOM, 0, true);
        m_view->OnMouseWheel(-120);
        m_view->Invalidate();
        EXPECT_FALSE(Picture().isNull());
        // From level 5 the first step pushes against the upper limit, and the eight steps down are
        // as many as there are between 5 and -3. A drawing that opens at -3 is pushed against the
        // lower limit instead. Painting after each step ties a failure to its zoom.
        for (int step : {1, -1, -1, -1, -1, -1, -1, -1, -1, 1}) {
            m_doc.ZoomBy(step > 0 ? 2.0 : 0.5, step, 0, 0);
            m_view->Invalidate();
            EXPECT_FALSE(Picture().isNull());
        }
    }
}

} // namespace
