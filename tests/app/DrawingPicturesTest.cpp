// The drawing as a picture: the Windows bitmap at the drawing's zoom and
// the PNG or JPEG of Export File at one pixel per point, each showing what
// the drawing holds on white within its margin.

#include "app/DrawingPictures.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "kernel/PenModel.h"
#include "model/VQLineShape.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr Fixed kOne = 0x10000;

// A drawing of one thick black line across, from (10, 10) to (110, 10).
void LineDrawing(CSolvaneDoc& doc)
{
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    auto* line = new CVQLineShape(LongPoint{10 * kOne, 10 * kOne}, LongPoint{110 * kOne, 10 * kOne}, 0);
    line->UpdateExtents();
    doc.AddShape(line);
}

bool IsWhite(QRgb pixel)
{
    return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240;
}

// Whether a column of the picture holds a dark pixel.
bool ColumnHasInk(const QImage& picture, int x)
{
    for (int y = 0; y < picture.height(); ++y)
        if (qRed(picture.pixel(x, y)) < 128)
            return true;
    return false;
}

class DrawingPictures : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// The exported picture is 100 points of line, the pen and 3 points of margin
// on each side, one pixel per point: ink across the middle, white at the
// corners.
TEST_F(DrawingPictures, ExportShowsTheDrawingAtOnePixelAPoint)
{
    CSolvaneDoc doc;
    LineDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ExportDrawingPicture(doc, Path("plan.png"), problem)) << int(problem.m_cause);
    QImage picture(Path("plan.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 106);
    EXPECT_LE(picture.width(), 110);
    EXPECT_GE(picture.height(), 6);
    EXPECT_LE(picture.height(), 12);
    EXPECT_TRUE(ColumnHasInk(picture, picture.width() / 2));
    EXPECT_FALSE(ColumnHasInk(picture, 0));
    EXPECT_FALSE(ColumnHasInk(picture, picture.width() - 1));
    EXPECT_TRUE(IsWhite(picture.pixel(0, 0)));
}

// The kind of picture follows the name's ending, whatever its letter case;
// a name of neither kind writes nothing.
TEST_F(DrawingPictures, TheNameChoosesTheKind)
{
    CSolvaneDoc doc;
    LineDrawing(doc);
    struct Case {
        const char* name;
        const char* magic;   // null: refused
    };
    const Case cases[] = {
        {"a.png", "\x89PNG"}, {"b.jpg", "\xFF\xD8\xFF"}, {"c.jpeg", "\xFF\xD8\xFF"}, {"d.PNG", "\x89PNG"},
        {"f.JPG", "\xFF\xD8\xFF"}, {"e.gif", nullptr}, {"g.png.gif", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileProblem problem;
        const bool written = ExportDrawingPicture(doc, Path(c.name), problem);
        EXPECT_EQ(written, c.magic != nullptr);
        if (!c.magic) {
            EXPECT_EQ(problem.m_cause, FileProblem::Cause::TypeNotSupported);
            EXPECT_FALSE(QFileInfo::exists(Path(c.name)));
            continue;
        }
        QFile file(Path(c.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(c.magic));
    }
}

// The bitmap is made at the drawing's zoom: at twice the size it is about
// twice as wide, 24 bits deep, and shows the same line.
TEST_F(DrawingPictures, BitmapFollowsTheZoom)
{
    CSolvaneDoc doc;
    LineDrawing(doc);
    doc.SetZoomFactor(1.0);
    FileProblem problem;
    ASSERT_TRUE(SaveDrawingAsBitmap(doc, Path("one.bmp"), problem));
    doc.SetZoomFactor(2.0);
    ASSERT_TRUE(SaveDrawingAsBitmap(doc, Path("two.bmp"), problem));
    QFile file(Path("two.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 54);
    EXPECT_EQ(bytes[28], 24);   // bits a pixel
    const QImage one(Path("one.bmp"));
    const QImage two(Path("two.bmp"));
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(two.isNull());
    EXPECT_NEAR(two.width(), 2 * one.width(), 2);
    EXPECT_TRUE(ColumnHasInk(two, two.width() / 2));
    EXPECT_FALSE(ColumnHasInk(two, 0));
}

// A drawing without objects is no picture: refused with its cause, and a
// file already there stays as it was.
TEST_F(DrawingPictures, AnEmptyDrawingIsRefused)
{
    CSolvaneDoc doc;
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    {
        QFile old(Path("old.bmp"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("keep");
    }
    FileProblem problem;
    EXPECT_FALSE(SaveDrawingAsBitmap(doc, Path("old.bmp"), problem));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::NothingToShow);
    EXPECT_FALSE(ExportDrawingPicture(doc, Path("new.png"), problem));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::NothingToShow);
    EXPECT_FALSE(QFileInfo::exists(Path("new.png")));
    QFile old(Path("old.bmp"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("keep"));
}

// A picture beyond what is written (a drawing spanning more than 32767
// pixels at its zoom) is refused, not cut down or wrapped round.
TEST_F(DrawingPictures, TooLargeAPictureIsRefused)
{
    CSolvaneDoc doc;
    LineDrawing(doc);
    doc.SetZoomFactor(400.0);
    FileProblem problem;
    EXPECT_FALSE(SaveDrawingAsBitmap(doc, Path("big.bmp"), problem));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::ContentNotWritable);
    EXPECT_FALSE(QFileInfo::exists(Path("big.bmp")));
}

} // namespace
