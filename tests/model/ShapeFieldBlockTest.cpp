// Shapes store their fixed fields in blocks: the bytes must be those of the
// fields written one at a time, in order, for every kind of shape and every
// state of the fields that changes what is written (information, a label,
// a pen whose bitmap is gone, a document without opacities), and a polygon
// must read its points back as they were.

#include "document/VersionDoc.h"
#include "model/VQArea.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The common fields, one call each.
void WriteCommonFields(CArchive& ar, const CVQShape& s)
{
    // The order of these items is the stored layout itself. The line and polygon references begin
    // with this function, and the rectangle reference uses its length to find where the fill ends,
    // so moving an item here upsets the comparison for every kind.
    ar << s.m_pen << s.m_rotation << s.m_datumCode << s.m_datum.x << s.m_datum.y;
    ar << s.m_extents.left << s.m_extents.top << s.m_extents.right << s.m_extents.bottom;
    // Any nonzero lock is stored as one byte holding 1: the state that sets m_locked to 5 must
    // still give 1, not 5.
    ar << BYTE(s.m_locked ? 1 : 0);
    // No field is skipped for being empty, so a last field set alone still comes after the empty
    // ones before it.
    for (const CString& field : s.GetInfoArray())
        ar << field;
    ar.WriteObject(s.GetAttachedLabel());
}

void WriteLineFields(CArchive& ar, const CVQLineShape& line)
{
    WriteCommonFields(ar, line);
    ar << line.m_ends[0].x << line.m_ends[0].y << line.m_ends[1].x << line.m_ends[1].y << line.m_angleLock;
}

void WritePolygonFields(CArchive& ar, const CVQPolygonShape& polygon)
{
    WriteCommonFields(ar, polygon);
    ar << polygon.GetFillModel();
    // The count goes out as 32 bits ahead of the points; a polygon without points ends right here,
    // with a count of 0.
    ar << polygon.GetKind() << BYTE(polygon.IsClosed() ? 1 : 0) << std::int32_t(polygon.GetNumShapePoints());
    for (int i = 0; i < polygon.GetNumShapePoints(); ++i)
        ar << polygon.GetShapePoint(i).x << polygon.GetShapePoint(i).y;
}

void WriteRectangleFields(CArchive& ar, const CVQRectangle& rectangle)
{
    // The result is spliced from two stored forms: the front comes from the field-by-field
    // writers, the rest is copied from what the rectangle itself stores. Only the common fields
    // and the fill are therefore compared independently for this kind.
    CMemFile file;
    {
        // The rectangle's own fields follow the fill: taken from its stored
        // form past the common fields and the fill, which are checked here.
        CArchive whole(&file, CArchive::store);
        // Both inner archives need the caller's document, because its version can change what is
        // written; with another one the front could differ in length and the cut below would fall
        // in the wrong place.
        whole.m_pDocument = ar.m_pDocument;
        const_cast<CVQRectangle&>(rectangle).Serialize(whole);
        // Closing flushes the archive's buffer into the file, which must happen before the file's
        // data and length are used.
        whole.Close();
    }
    CMemFile common;
    {
        CArchive head(&common, CArchive::store);
        head.m_pDocument = ar.m_pDocument;
        WriteCommonFields(head, rectangle);
        head << rectangle.GetFillModel();
        head.Close();
    }
    ar.Write(common.GetData(), UINT(common.GetLength()));
    // The length of the front is the offset of the rest: with a front of 60 bytes in a stored form
    // of 100, the 40 bytes from offset 60 on are appended.
    ar.Write(file.GetData() + common.GetLength(), UINT(file.GetLength() - common.GetLength()));
}

// A shape's state away from the defaults in one way or another.
struct State {
    const char* name;
    std::function<void(CVQShape&)> apply;
    // Picks the document's archive version for the test: 1 when set, otherwise 2.
    bool version1 = false;
};

const std::vector<State>& States()
{
    static const std::vector<State> states = {
        {"defaults", [](CVQShape&) {}},
        {"moved, locked, turned",
         [](CVQShape& s) {
             // The numbers differ from field to field, so two fields swapped in a block show in
             // the bytes. The extents are upside down (top 3, bottom negative) and must be stored
             // as they stand.
             s.m_rotation = 0x2D0000;
             s.m_datumCode = -2;
             s.m_datum = {-0x10000, 0x7FFFFFFF};
             s.m_extents = {-7, 3, 0x123456, -0x654321};
             s.m_locked = 1;
             s.m_pen.m_kind = kPaintPattern;
             s.m_pen.m_flags = 0x81;
             s.m_pen.m_endMarks = 0x42;
             s.m_pen.m_widthCode = 200;
             s.m_pen.m_value = 12;
             s.m_pen.m_opacity = 77;
         }},
        {"a locked byte other than one", [](CVQShape& s) { s.m_locked = 5; }},
        {"only the last information field", [](CVQShape& s) { s.SetInfo("", "", "", "", "last"); }},
        {"a long name", [](CVQShape& s) { s.SetInfo(CString(400, 'n'), "", "", "", ""); }},
        {"a pen bitmap that is gone",
         [](CVQShape& s) {
             s.m_pen.m_kind = kPaintBitmap;
             s.m_pen.m_value = 0x7654321;
         }},
        {"a document without opacities",
         [](CVQShape& s) {
             s.m_pen.m_opacity = 10;
             s.m_rotation = 0x10000;
         },
         true},
        {"an attached label",
         [](CVQShape& s) {
             // The label is a bare allocation handed to the shape; the test that applies this
             // state ends by calling DeleteAttachedLabel.
             auto* label = new CVQArea(true, &s);
             label->m_value = "12 ft";
             s.SetAttachedLabel(label);
         }},
        {"a label and information",
         [](CVQShape& s) {
             s.SetInfo("A", "B", "", "", "");
             s.SetAttachedLabel(new CVQArea(true, &s));
         }},
    };
    return states;
}

// The reference casts the shape to its own class without a check, so it must be paired with a make
// function that creates that class.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<CVQShape>()> make;
    std::function<void(CArchive&, const CVQShape&)> reference;
};

std::unique_ptr<CVQShape> MakePolygon(std::int32_t kind, std::vector<LongPoint> points, bool closed)
{
    auto polygon = std::make_unique<CVQPolygonShape>(kind, int(points.size()), closed);
    for (size_t i = 0; i < points.size(); ++i)
        polygon->SetShapePoint(int(i), points[i]);
    // The fill is changed in a copy and set back, giving polygons a kind, value and opacity chosen
    // here for the comparison to see.
    FillModel fill = polygon->GetFillModel();
    fill.m_kind = kPaintColor;
    fill.m_value = 0x00336699;
    fill.m_opacity = 40;
    polygon->SetFillModel(fill);
    return polygon;
}

const std::vector<Kind>& Kinds()
{
    // The list's entries keep copies of this lambda, so it may go out of scope while the static
    // list lives on.
    auto polygon = [](CArchive& ar, const CVQShape& s) {
        WritePolygonFields(ar, static_cast<const CVQPolygonShape&>(s));
    };
    static const std::vector<Kind> kinds = {
        {"line",
         [] {
             auto line = std::make_unique<CVQLineShape>(LongPoint{-1, 2}, LongPoint{0x30000, -0x40000}, 3);
             return std::unique_ptr<CVQShape>(std::move(line));
         },
         [](CArchive& ar, const CVQShape& s) { WriteLineFields(ar, static_cast<const CVQLineShape&>(s)); }},
        {"closed polygon", [] { return MakePolygon(CVQPolygonShape::kPolygon, {{0, 0}, {5, 1}, {-9, 0x7FFFFFFF}, {3, -3}}, true); },
         polygon},
        {"open polygon of one point", [] { return MakePolygon(CVQPolygonShape::kPolygon, {{-0x10000, 0x20000}}, false); },
         polygon},
        {"polygon without points", [] { return MakePolygon(CVQPolygonShape::kPolygon, {}, false); }, polygon},
        {"rectangle", [] { return std::unique_ptr<CVQShape>(std::make_unique<CVQRectangle>()); },
         [](CArchive& ar, const CVQShape& s) { WriteRectangleFields(ar, static_cast<const CVQRectangle&>(s)); }},
    };
    return kinds;
}

TEST(ShapeFieldBlocks, StoreTheBytesOfTheFieldsOneByOne)
{
    for (const Kind& kind : Kinds()) {
        for (const State& state : States()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + state.name);
            // Each of the 45 pairs (5 kinds by 9 states) gets a new shape, as a state changes the
            // shape for good.
            std::unique_ptr<CVQShape> shape = kind.make();
            state.apply(*shape);
            CVersionDoc doc;
            doc.Tables().m_archiveVersion = state.version1 ? 1 : 2;
            const QByteArray blocks = Store([&](CArchive& ar) {
                ar.m_pDocument = &doc;
                shape->Serialize(ar);
            });
            const QByteArray fields = Store([&](CArchive& ar) {
                ar.m_pDocument = &doc;
                kind.reference(ar, *shape);
            });
            // Compared as hex text so that a failure prints the bytes that differ.
            EXPECT_EQ(blocks.toHex(' ').toStdString(), fields.toHex(' ').toStdString());
            shape->DeleteAttachedLabel();
        }
    }
}

// The same bytes over a buffer boundary: the blocks then go partly into one
// buffer and partly into the next.
TEST(ShapeFieldBlocks, StoreTheSameBytesAcrossBufferBoundaries)
{
    std::vector<std::unique_ptr<CVQShape>> shapes;
    for (int i = 0; i < 40; ++i) {
        for (const Kind& kind : Kinds()) {
            shapes.push_back(kind.make());
            shapes.back()->m_extents = {i, -i, 2 * i, 3 * i};
            // Names of 0, 3, 6 up to 39 characters shift what follows by varying amounts, so the
            // 64-byte boundaries cut the blocks at different fields.
            if (i % 3 == 0)
                shapes.back()->SetInfo("", CString(size_t(i), 'i'), "", "", "");
        }
    }
    const QByteArray blocks = Store([&](CArchive& ar) {
        for (const auto& shape : shapes)
            shape->Serialize(ar);
    }, 64);
    const QByteArray fields = Store([&](CArchive& ar) {
        // Walks the 200 shapes in the order they were made, kinds within rounds; any other order
        // would hand a shape to the wrong kind's reference.
        size_t at = 0;
        for (int i = 0; i < 40; ++i) {
            for (const Kind& kind : Kinds())
                kind.reference(ar, *shapes[at++]);
        }
    }, 64);
    EXPECT_TRUE(blocks == fields);
}

TEST(ShapeFieldBlocks, PolygonPointsReadBackAsTheyWere)
{
    std::vector<LongPoint> points;
    // Both coordinates change with every i and x stays within 32 bits: it runs from -0x7FFF0000 at
    // 0 to -1950872649 at 2999. A point lost, repeated or shifted is therefore noticed.
    for (int i = 0; i < 3000; ++i)
        points.push_back({i * 0x10001 - 0x7FFF0000, -i * 977});
    for (const size_t count : {size_t(0), size_t(1), size_t(2), size_t(3000)}) {
        SCOPED_TRACE(count);
        std::unique_ptr<CVQShape> shape =
            MakePolygon(CVQPolygonShape::kPolygon, std::vector<LongPoint>(points.begin(), points.begin() + count), true);
        // Stored as an object rather than by Serialize alone, because the load below has to create
        // the polygon itself. At 3000 points the data spans many buffers of 100 bytes.
        const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(shape.get()); }, 100);
        CVQPolygonShape* read = nullptr;
        Load(bytes, [&](CArchive& ar) { ar >> read; }, 100);
        // Owned before the first assertion, since a failing ASSERT returns from the test at once.
        std::unique_ptr<CVQShape> owned(read);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetNumShapePoints(), int(count));
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(read->GetShapePoint(int(i)), points[i]) << i;
        // Short by one byte: the points cannot all be read.
        const QByteArray cut = bytes.left(bytes.size() - 1);
        // Without points the stored form ends at the count, so the byte cut off would not belong
        // to a point.
        if (count > 0) {
            EXPECT_EQ(LoadError(cut, [](CArchive& ar) {
                          CVQPolygonShape* p = nullptr;
                          ar >> p;
                          // Reached only if the read does not throw; the polygon is then freed and
                          // the expectation fails.
                          delete p;
                      }),
                      CArchiveException::endOfFile);
        }
    }
}

} // namespace
