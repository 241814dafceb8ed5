// Opening pictures through the application's open path with the program's
// own readers: a .bmp written by Qt and a .tif made by the TIFF tests'
// generator each become a new drawing holding one placed bitmap.

#include "AppTestSupport.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "exchange/TiffBuilder.h"
#include "model/VQBitmap.h"
#include "platform/DocTemplate.h"
#include "platform/File.h"

#include <QBuffer>
#include <QImage>

namespace {

// StartApp gets no callback here, so the application keeps its own readers and the files must be
// real pictures.
class OpenPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetInterfaceLanguage(UiLanguage::English);
        m_app = StartApp();
        ASSERT_TRUE(m_app);
    }
    void TearDown() override { m_app.reset(); }

    // The one object of the drawing the file opened into.
    const CVQBitmap* PlacedBitmap(const QString& path)
    {
        // Also kept in m_document, so that a test can go on to look at the pages or save the
        // drawing. The bitmap returned belongs to that drawing and must not be used once it is
        // closed.
        auto* document = dynamic_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // one, so each check is followed by its own early return.
        EXPECT_NE(document, nullptr);
        if (!document)
            return nullptr;
        m_document = document;
        const CLayer* layer = document->GetActiveLayer();
        EXPECT_NE(layer, nullptr);
        if (!layer)
            return nullptr;
        // Counted over all layers, so that a stray object on another layer is noticed as well; the
        // bitmap itself is then taken from the active layer.
        size_t objects = 0;
        for (const CLayer* l : document->Layers())
            objects += size_t(l->m_shapes.GetSize());
        EXPECT_EQ(objects, 1u);
        return layer->m_shapes.IsEmpty() ? nullptr : dynamic_cast<const CVQBitmap*>(layer->m_shapes[0]);
    }
    size_t DrawingCount() const { return m_app->GetDrawingTemplate()->GetDocuments().size(); }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
    std::unique_ptr<CSolvaneApp> m_app;
    CSolvaneDoc* m_document = nullptr;
};

// The destination is in units of 0x10000 to a pixel, while the source stays in whole pixels: a
// width of 4 gives a right edge of 0x40000 in one and 4 in the other.
void ExpectPlacedAt(const CVQBitmap& bitmap, int width, int height)
{
    EXPECT_EQ(bitmap.m_destination, (LongRect{0, 0, width * 0x10000, height * 0x10000}));
    EXPECT_EQ(bitmap.GetExtents(), bitmap.m_destination);
    EXPECT_EQ(bitmap.m_source.left, 0);
    EXPECT_EQ(bitmap.m_source.top, 0);
    EXPECT_EQ(bitmap.m_source.right, width);
    EXPECT_EQ(bitmap.m_source.bottom, height);
    EXPECT_EQ(bitmap.GetDatum(), (LongPoint{0, 0}));
}

TEST_F(OpenPicture, ABmpWrittenByQtBecomesOneBitmapObject)
{
    // Wider than two pages, with a colour in each corner.
    QImage image(1300, 20, QImage::Format_RGB32);
    image.fill(qRgb(200, 200, 200));
    // BMP files usually store their rows from the bottom up, so different colours at top and
    // bottom, left and right, show up a picture that was turned over or mirrored.
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1299, 0, qRgb(0, 255, 0));
    image.setPixel(0, 19, qRgb(0, 0, 255));
    const QString path = m_dir.filePath("wide.bmp");
    ASSERT_TRUE(image.save(path, "BMP"));

    const CVQBitmap* bitmap = PlacedBitmap(path);
    ASSERT_NE(bitmap, nullptr);
    ExpectPlacedAt(*bitmap, 1300, 20);
    ASSERT_NE(bitmap->GetDib(), nullptr);
    const QImage placed = bitmap->GetDib()->ToImage();
    EXPECT_EQ(placed.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(placed.pixel(1299, 0), qRgb(0, 255, 0));
    EXPECT_EQ(placed.pixel(0, 19), qRgb(0, 0, 255));
    EXPECT_EQ(placed.pixel(5, 5), qRgb(200, 200, 200));
    // The pages grew to hold it.
    EXPECT_GE(m_document->PagesAcross(), 2);
    EXPECT_TRUE(m_messages.texts.empty());
}

TEST_F(OpenPicture, ATiffBecomesOneBitmapObjectThatSaves)
{
    // Four by three pixels of 8-bit grey, black as zero, in one strip.
    const std::vector<BYTE> rows{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};
    TiffBuilder tiff;
    // The data goes in first because its offset is needed for tag 273, which tells a reader where
    // the strip begins. Tag 278 gives the strip 3 rows, the full height, so one strip is enough.
    const DWORD at = tiff.AddData(rows);
    tiff.AddDirectory({TiffBuilder::Short(256, {4}), TiffBuilder::Short(257, {3}), TiffBuilder::Short(258, {8}),
                       TiffBuilder::Short(259, {1}), TiffBuilder::Short(262, {1}), TiffBuilder::Long(273, {at}),
                       TiffBuilder::Short(277, {1}), TiffBuilder::Short(278, {3}),
                       TiffBuilder::Long(279, {DWORD(rows.size())})});
    const QString path = WriteFile(m_dir.filePath("scan.tif"),
                                   QByteArray(reinterpret_cast<const char*>(tiff.Bytes().data()),
                                              qsizetype(tiff.Bytes().size())));

    const CVQBitmap* bitmap = PlacedBitmap(path);
    ASSERT_NE(bitmap, nullptr);
    ExpectPlacedAt(*bitmap, 4, 3);
    const QImage placed = bitmap->GetDib()->ToImage();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Pixels are stored row by row, four to a row: x = 1, y = 2 is entry 9, grey 90.
            const int grey = rows[size_t(4 * y + x)];
            EXPECT_EQ(placed.pixel(x, y), qRgb(grey, grey, grey)) << x << ", " << y;
        }

    // The drawing stores the picture and opens it again.
    CMemFile file;
    m_document->WriteArchiveFile(file);
    const QString saved = WriteFile(m_dir.filePath("scan.slf"), file.Detach());
    // Closed first, so that the picture compared below can only come from the saved file. bitmap
    // pointed into the closed drawing and is not used again; placed still holds the pixels.
    m_app->CloseAllDocuments();
    const CVQBitmap* again = PlacedBitmap(saved);
    ASSERT_NE(again, nullptr);
    ExpectPlacedAt(*again, 4, 3);
    EXPECT_EQ(again->GetDib()->ToImage(), placed);
}

// A TIFF file of one 8-bit grey image in one strip.
QByteArray GreyTiff(int width, int height)
{
    // The sides are widened before they are multiplied, so the product is not worked out in int.
    const std::vector<BYTE> rows(size_t(width) * size_t(height), 0x80);
    TiffBuilder tiff;
    const DWORD at = tiff.AddData(rows);
    tiff.AddDirectory({TiffBuilder::Long(256, {DWORD(width)}), TiffBuilder::Long(257, {DWORD(height)}),
                       TiffBuilder::Short(258, {8}), TiffBuilder::Short(259, {1}), TiffBuilder::Short(262, {1}),
                       TiffBuilder::Long(273, {at}), TiffBuilder::Short(277, {1}),
                       TiffBuilder::Long(278, {DWORD(height)}), TiffBuilder::Long(279, {DWORD(rows.size())})});
    return QByteArray(reinterpret_cast<const char*>(tiff.Bytes().data()), qsizetype(tiff.Bytes().size()));
}

QByteArray QtBmp(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return bytes;
}

TEST_F(OpenPicture, PicturesLargerThanADrawingHoldsAreRefusedWithOneMessage)
{
    // One message names the file and the cause under the open path's own
    // first line; pictures at the limit still open.
    const QString tooLarge = "is a picture larger than a drawing can hold: at most 32767 pixels a side and "
                             "67108864 pixels in all.";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;   // empty: the picture opens
    };
    // At 0x10000 units a pixel, a side of 32767 ends at 2147418112, which still fits an int, while
    // 32768 would need 2147483648. The refused rows break the limit on a side alone; 40000 by 1 is
    // far below the limit on all pixels.
    const Case cases[] = {
        {"wide.bmp", QtBmp(40000, 1), "Failed to open document.\n\"wide.bmp\" " + tooLarge},
        {"tall.bmp", QtBmp(1, 32768), "Failed to open document.\n\"tall.bmp\" " + tooLarge},
        {"edge.bmp", QtBmp(32767, 1), {}},
        {"wide.tif", GreyTiff(40000, 1),
         "This particular TIFF file is not compatible with Solvane.\n\"wide.tif\" " + tooLarge},
        {"edge.tif", GreyTiff(1, 32767), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.texts.clear();
        // The rows do not close what they open, so the count is compared with the one just before,
        // not with 0 or 1.
        const size_t before = DrawingCount();
        CDocument* opened = m_app->OpenDocumentFile(WriteFile(m_dir.filePath(c.name), c.bytes));
        if (c.message.isEmpty()) {
            EXPECT_NE(opened, nullptr);
            EXPECT_TRUE(m_messages.texts.empty());
            EXPECT_EQ(DrawingCount(), before + 1);
        } else {
            EXPECT_EQ(opened, nullptr);
            // The whole text is compared, so a second message or another first line fails too; a
            // TIFF has its own first line here as well.
            EXPECT_EQ(m_messages.texts, std::vector<QString>{c.message});
            EXPECT_EQ(DrawingCount(), before);
        }
    }
}

TEST_F(OpenPicture, ATiffTheReaderRefusesSaysSo)
{
    // A little-endian header whose directory at offset 8 has no entries, so no picture is
    // described. The length is given because the text contains zero bytes.
    const QString path = WriteFile(m_dir.filePath("broken.tif"), QByteArray("II*\0\x08\0\0\0\0\0", 10));
    EXPECT_EQ(m_app->OpenDocumentFile(path), nullptr);
    ASSERT_FALSE(m_messages.texts.empty());
    EXPECT_TRUE(m_messages.texts.front().startsWith(LoadQString(1029)));
    EXPECT_EQ(DrawingCount(), 0u);
}

} // namespace
