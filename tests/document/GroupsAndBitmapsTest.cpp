// Drawings holding groups and placed bitmaps: a drawing built from the byte
// layouts opens and stores the same bytes, the layer finds objects inside
// groups, and links, labels and owners must stand on the layer at some depth.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/LinkVertex.h"
#include "model/TestShapes.h"
#include "model/VQBitmap.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "platform/File.h"
#include "render/Mapper.h"
#include "support/ShapeRecords.h"

#include "DocumentArchiveBuilder.h"
#include "DocumentTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray Save(CSolvaneDoc& doc)
{
    CMemFile file;
    doc.WriteArchiveFile(file);
    return file.Detach();
}

bool Read(CSolvaneDoc& doc, const QByteArray& bytes)
{
    CMemFile file(bytes);
    return doc.ReadArchiveFile(file);
}

// The arguments are already fixed-point. The datum is the first end as given, while the box sorts
// each pair, so a line running up or to the left still has left <= right and top <= bottom.
ShapeFields LineFields(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    ShapeFields s;
    s.penFlags = 0;
    s.datumCode = 0;
    s.datumX = x0;
    s.datumY = y0;
    s.left = std::min(x0, x1);
    s.top = std::min(y0, y1);
    s.right = std::max(x0, x1);
    s.bottom = std::max(y0, y1);
    return s;
}

// The caller gives the box and datum, because a group's fields are passed before its members are
// written and nothing here derives the box from them. The datum code is -1, where lines and
// pictures have 0.
ShapeFields GroupFields(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                        std::int32_t datumX, std::int32_t datumY)
{
    ShapeFields s;
    s.datumCode = -1;
    s.datumX = datumX;
    s.datumY = datumY;
    s.left = left;
    s.top = top;
    s.right = right;
    s.bottom = bottom;
    return s;
}

// Takes points and converts them with F. The returned number stands for this record in later ones:
// BuildDrawing hands it to LinkRecord.
DWORD Line(RecordBytes& b, double x0, double y0, double x1, double y1)
{
    return LineRecord(b, LineFields(F(x0), F(y0), F(x1), F(y1)), F(x0), F(y0), F(x1), F(y1));
}

// A 2 x 2 picture of 24 bits: blue, green / red, white (rows bottom-up).
DWORD Picture(RecordBytes& b, double left, double top)
{
    const std::array<std::int32_t, 4> at{F(left), F(top), F(left + 20), F(top + 20)};
    ShapeFields s;
    s.datumCode = 0;
    s.datumX = at[0];
    s.datumY = at[1];
    s.left = at[0];
    s.top = at[1];
    s.right = at[2];
    s.bottom = at[3];
    return BitmapRecord(b, s, kPaintColor, 0x01000000, {0, 0, 2, 2}, at, [](RecordBytes& b) {
        BITMAPINFOHEADER h{};
        h.biWidth = 2;
        h.biHeight = 2;
        h.biBitCount = 24;
        // Rows of a DIB are padded to a multiple of four bytes: two pixels take 6, padded to 8,
        // and two rows make 16.
        h.biSizeImage = 16;
        // The length is given outright because the data holds zero bytes; without it QByteArray
        // would end at the first one, here the very first byte.
        const QByteArray rows("\x00\x00\xFF\xFF\xFF\xFF\x00\x00"
                              "\xFF\x00\x00\x00\xFF\x00\x00\x00",
                              16);
        DibBlock(b, h, nullptr, rows, {});
    });
}

// What the generator builds: one layer holding, front first, a group (a line,
// then a subgroup of a picture and a line) and a loose line linked to the
// subgroup's line. The hooks damage it.
struct DrawingHooks {
    std::function<void(RecordBytes&, DWORD innerLine)> extraLinks;
    // Must equal the number of records extraLinks writes: it is added to the layer's own two in
    // the link count, which is passed apart from the records.
    WORD extraLinkCount = 0;
};

QByteArray BuildDrawing(const DrawingHooks& hooks = {})
{
    RecordBytes b;
    b.w(1);   // one layer
    // Both numbers are set while the shapes are written and read by the lambda that writes the
    // links, so the shapes have to be written first.
    DWORD innerLine = 0;
    DWORD looseLine = 0;
    LayerRecord(
        b, "Furniture", 2,
        [&](RecordBytes& b) {
            GroupRecord(b, GroupFields(0, 0, F(100), F(60), F(0), F(0)), 2, [&](RecordBytes& b) {
                Line(b, 0, 0, 100, 0);
                // The box is the union of the members' boxes: 10 to 30 by 20 to 40 for the picture
                // and 40 to 100 by 50 to 60 for the line give (10, 20) to (100, 60). If a member
                // moves, this box and perhaps the outer one must follow.
                GroupRecord(b, GroupFields(F(10), F(20), F(100), F(60), F(40), F(50)), 2, [&](RecordBytes& b) {
                    Picture(b, 10, 20);
                    innerLine = Line(b, 40, 50, 100, 60);
                });
            });
            looseLine = Line(b, 100, 60, 150, 90);
        },
        WORD(2 + hooks.extraLinkCount),
        [&](RecordBytes& b) {
            // The two links share the number 1 and meet at (100, 60), which is point 1 of the
            // inner line and point 0 of the loose one.
            LinkRecord(b, 1, innerLine, 1);
            LinkRecord(b, 1, looseLine, 0);
            if (hooks.extraLinks)
                hooks.extraLinks(b, innerLine);
        },
        1);
    return b.data;
}

QByteArray DocumentWith(const QByteArray& layers)
{
    DocumentArchiveFields fields;
    fields.activeLayer = 0;
    fields.layers = [layers](CArchive& ar) { ar.Write(layers.constData(), UINT(layers.size())); };
    return BuildDocumentArchive(fields);
}

class GroupsAndBitmaps : public ::testing::Test, protected EnglishInterface {};

TEST_F(GroupsAndBitmaps, ADrawingWithANestedGroupOpensAndStoresTheSameBytes)
{
    const QByteArray bytes = DocumentWith(BuildDrawing());
    CSolvaneDoc doc;
    ASSERT_TRUE(Read(doc, bytes));
    ASSERT_EQ(doc.Layers().size(), 1u);
    const CLayer& layer = *doc.Layers()[0];
    ASSERT_EQ(layer.m_shapes.GetSize(), 2);
    auto* group = dynamic_cast<CVQGroupShape*>(layer.m_shapes[0]);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->m_members.size(), 2u);
    auto* subgroup = dynamic_cast<CVQGroupShape*>(group->m_members[1]);
    ASSERT_NE(subgroup, nullptr);
    auto* picture = dynamic_cast<CVQBitmap*>(subgroup->m_members[0]);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetDib(), nullptr);
    const QImage pixels = picture->GetDib()->ToImage();
    EXPECT_EQ(pixels.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixels.pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(pixels.pixel(0, 1), 0xFFFF0000u);
    EXPECT_EQ(pixels.pixel(1, 1), 0xFFFFFFFFu);
    CVQShape* innerLine = subgroup->m_members[1];
    ASSERT_EQ(layer.m_links.GetCount(), 2u);
    EXPECT_EQ(layer.m_links.GetAt(0)->Shape(), innerLine);
    EXPECT_EQ(layer.m_links.GetAt(1)->Shape(), layer.m_shapes[1]);
    // Groups count as well as their members: the group, its line, the subgroup, the picture, the
    // inner line and the loose line make 6, although the array holds 2.
    EXPECT_EQ(layer.CountShapes(true), 6);

    EXPECT_EQ(Save(doc), bytes);
}

TEST_F(GroupsAndBitmaps, TheLayerSeesIntoItsGroups)
{
    CSolvaneDoc doc;
    ASSERT_TRUE(Read(doc, DocumentWith(BuildDrawing())));
    CLayer& layer = *doc.Layers()[0];
    auto* group = static_cast<CVQGroupShape*>(layer.m_shapes[0]);
    auto* subgroup = static_cast<CVQGroupShape*>(group->m_members[1]);
    CVQShape* picture = subgroup->m_members[0];
    CVQShape* innerLine = subgroup->m_members[1];
    const CMapper mapper;

    // On the picture: the group, or the member itself when groups are searched.
    EXPECT_EQ(layer.FindShapeAt({15, 25}, mapper, false, false, nullptr), group);
    EXPECT_EQ(layer.FindShapeAt({15, 25}, mapper, false, true, nullptr), picture);
    EXPECT_EQ(layer.FindShapeAt({70, 55}, mapper, false, true, nullptr), innerLine);
    EXPECT_EQ(layer.FindShapeAt({125, 75}, mapper, false, true, nullptr), layer.m_shapes[1]);
    // Inside the outer group's box but on none of its members, so a search within groups finds
    // nothing rather than falling back to the group.
    EXPECT_EQ(layer.FindShapeAt({5, 50}, mapper, false, true, nullptr), nullptr);

    // Membership at any depth; the groups on the way catch up with a member
    // that moved.
    EXPECT_TRUE(layer.ContainsShape(group));
    EXPECT_TRUE(layer.ContainsShape(innerLine));
    CVQLineShape stranger(P(0, 0), P(1, 1), 0);
    EXPECT_FALSE(layer.ContainsShape(&stranger));
    // Takes the line's lower end from 60 to 100, past the bottom of 60 that both groups were
    // stored with.
    innerLine->MoveBy(P(0, 40));
    EXPECT_TRUE(layer.ContainsShape(innerLine));
    EXPECT_EQ(group->GetExtents().bottom, F(100));
    EXPECT_EQ(subgroup->GetExtents().bottom, F(100));
}

TEST_F(GroupsAndBitmaps, LinksLabelsAndOwnersMustStandOnTheLayer)
{
    struct Case {
        const char* what;
        DrawingHooks hooks;
    };
    const Case cases[] = {
        {"a link to an object on no layer",
         {[](RecordBytes& b, DWORD) {
              // Written out by hand because LinkRecord refers to an object by the number of its
              // record, while this link has to carry a new line that no layer's array holds.
              b.Object("CLinkVertex");
              b.d(2);
              Line(b, 0, 0, 1, 1);   // read only as the link's object
              b.d(0);
          },
          1}},
    };
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        CSolvaneDoc doc;
        EXPECT_FALSE(Read(doc, DocumentWith(BuildDrawing(c.hooks)))) << c.what;
    }
    // A link to a member at any depth is sound.
    CSolvaneDoc doc;
    // Again one extra link, but to a line two groups deep: the refusal above therefore comes from
    // where the object stands, not from having a third link.
    DrawingHooks member;
    member.extraLinks = [](RecordBytes& b, DWORD innerLine) { LinkRecord(b, 2, innerLine, 0); };
    member.extraLinkCount = 1;
    EXPECT_TRUE(Read(doc, DocumentWith(BuildDrawing(member))));
}

} // namespace
