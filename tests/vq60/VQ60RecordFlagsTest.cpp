// What an object's record says of it beyond what this program reads back:
// the pen's end style (round 0x400, the style bit 0x800), the datum (centred
// 0x20, custom 0x40), locking (0x8) in the flags word, and whether the object
// has an area label in the property flag. Our reader takes none of these
// back, so the written bytes are compared with the ones the layout gives.

#include "VQ60Bytes.h"
#include "VQ60TestSupport.h"

#include "document/SolvaneDoc.h"
#include "formats/vq60/VQ60File.h"
#include "model/VQArea.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Where the fields lie in an object's record: after the type, length and a
// zero word, the datum (24), the id, the parent id; then the property flag
// (8 bytes), the property-list form (4), the information flag and rotation
// (8 each), the pen (58) and a zero word.
constexpr std::size_t kPropertyFlagAt = 52;
constexpr std::size_t kFlagsAt = 142;

LongPoint At(int x, int y)
{
    return LongPoint{x * 65536, y * 65536};
}

// The records the object exports, as a drawing's write stores them.
std::vector<std::uint8_t> RecordsOf(const CVQShape& shape)
{
    CSolvaneDoc doc;
    EXPECT_TRUE(doc.OnNewDocument(nullptr));
    return StoreWith([&](VQ60Archive& ar) {
        VQ60WriteState state;
        ar.m_pWriteState = &state;
        ar.m_pPalette = &doc.Tables().m_palette;
        ar.m_pDocument = &doc;
        ExportVQ60Records(shape, ar);
        ar.m_pWriteState = nullptr;
    });
}

TEST(VQ60RecordFlags, TheFlagsWordAndPropertyFlagAreWrittenAsTheLayoutSays)
{
    struct Case {
        const char* what;
        std::function<CVQShape*()> make;
        const char* flags;      // the flags word, hex
        const char* property;   // the property flag, hex
    };
    const auto line = [](BYTE penFlags) {
        auto* shape = new CVQLineShape(At(10, 20), At(30, 50), 0);
        shape->m_pen.m_flags = BYTE((shape->m_pen.m_flags & 0x3F) | penFlags);
        // The datum on a point of the line: neither centred nor custom.
        shape->SetDatumCode(0);
        shape->UpdateExtents();
        return shape;
    };
    const auto square = [] {
        auto* shape = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
        const LongPoint corners[4] = {At(0, 0), At(40, 0), At(40, 40), At(0, 40)};
        for (int i = 0; i < 4; ++i)
            shape->SetShapePoint(i, corners[i]);
        shape->SetDatumCode(0);
        shape->UpdateExtents();
        return shape;
    };
    const Case cases[] = {
        {"a plain line", [&] { return line(0); }, "00000000", "0000000000000000"},
        {"a round pen", [&] { return line(0x40); }, "00000400", "0000000000000000"},
        {"the pen's end style bit", [&] { return line(0x80); }, "00000800", "0000000000000000"},
        {"a blade pen", [&] { return line(0xC0); }, "00000c00", "0000000000000000"},
        {"a centred datum",
         [&] {
             CVQShape* shape = line(0);
             shape->SetDatumCode(CVQShape::kDatumCenter);
             return shape;
         },
         "00000020", "0000000000000000"},
        {"a custom datum",
         [&] {
             CVQShape* shape = line(0);
             shape->SetDatumPoint(At(12, 34));
             return shape;
         },
         "00000040", "0000000000000000"},
        {"a locked line with the end style bit and a custom datum",
         [&] {
             CVQShape* shape = line(0x80);
             shape->SetDatumPoint(At(12, 34));
             shape->m_locked = 1;
             return shape;
         },
         "00000848", "0000000000000000"},
        {"a square without a label", square, "00000000", "0000000000000000"},
        {"a square with its area label",
         [&] {
             CVQPolygonShape* shape = square();
             auto* label = new CVQArea(true, shape);
             label->SetShapePoint(0, At(20, 20));
             shape->SetAttachedLabel(label);
             return shape;
         },
         "00000000", "0000000000000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CVQShape> shape(c.make());
        const std::vector<std::uint8_t> bytes = RecordsOf(*shape);
        ASSERT_GE(bytes.size(), kFlagsAt + 4);
        EXPECT_EQ(Hex(bytes, kFlagsAt, 4), c.flags);
        EXPECT_EQ(Hex(bytes, kPropertyFlagAt, 8), c.property);
        // A label belongs to the layer, not to its object.
        delete shape->DetachLabel();
    }
}

} // namespace
