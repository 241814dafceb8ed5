// Whole .vq60 drawings: every object kind written and read back, a file
// built field by field read into the expected drawing, damaged files
// refused with the document left as it was, and the faults of the format's
// first description each pinned.

#include "VQ60FileBytes.h"
#include "formats/vq60/VQ60Header.h"
#include "formats/vq60/VQ60Archive.h"
#include "VQ60TestSupport.h"
#include "support/OffCircleOutline.h"
#include "support/LargeDrawing.h"
#include "support/DrawingSettings.h"

#include "app/DrawingReaders.h"
#include "app/DrawingWriters.h"
#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "formats/vq60/VQ60File.h"
#include "formats/vqd/VqdFile.h"
#include "model/VQArcShape.h"
#include "model/VQArea.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQDimStr.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQText.h"
#include "platform/BitmapTable.h"
#include "platform/DC.h"
#include "platform/File.h"
#include "platform/Language.h"
#include "render/DocMapper.h"
#include "render/DrawContext.h"
#include "support/ShapePoints.h"
#include "support/SparseFiles.h"
#include "support/TurnedEllipse.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int32_t kOne = 0x10000;

// A length in the file's unit as 16.16 points: 0.28 points a unit, rounded
// half away from zero.
Fixed Units(double v)
{
    return Fixed(std::lround(v * 0.28 * 65536));
}

LongPoint P(int x, int y)
{
    return LongPoint{x * kOne, y * kOne};
}

CVQPolygonShape* Polygon(std::int32_t kind, bool closed, std::initializer_list<LongPoint> points)
{
    return WithPoints(new CVQPolygonShape(kind, int(points.size()), closed), points);
}

void NewDrawing(CSolvaneDoc& doc)
{
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    ASSERT_EQ(doc.GetLayerCount(), 1);
}

Bytes WriteToBytes(CSolvaneDoc& doc)
{
    CMemFile file;
    WriteVQ60(doc, file);
    const QByteArray bytes = file.Detach();
    return Bytes(bytes.begin(), bytes.end());
}

bool ReadBytes(CSolvaneDoc& doc, const Bytes& bytes, FileProblem& problem)
{
    return ReadVQ60(doc, std::span<const BYTE>(bytes.data(), bytes.size()), problem);
}

// Writes the drawing, reads it into a new one.
void RoundTrip(CSolvaneDoc& original, CSolvaneDoc& read)
{
    const Bytes bytes = WriteToBytes(original);
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, bytes, problem)) << int(problem.m_cause);
}

// A 16.16 value back from the file's unit: within one unit of the last place.
void ExpectNear(const LongPoint& actual, const LongPoint& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1) << what;
    EXPECT_NEAR(actual.y, expected.y, 1) << what;
}

void ExpectSameShape(const CVQShape& x, const CVQShape& y)
{
    SCOPED_TRACE(x.GetRuntimeClass()->m_lpszClassName);
    ASSERT_EQ(x.GetRuntimeClass(), y.GetRuntimeClass());
    ASSERT_EQ(x.GetNumShapePoints(), y.GetNumShapePoints());
    for (int k = 0; k < x.GetNumShapePoints(); ++k)
        ExpectNear(y.GetShapePoint(k), x.GetShapePoint(k), "point " + std::to_string(k));
    EXPECT_EQ(x.GetInfoArray(), y.GetInfoArray());
    EXPECT_EQ(x.GetPenModel().m_widthCode, y.GetPenModel().m_widthCode);
    EXPECT_EQ(x.GetPenModel().m_endMarks, y.GetPenModel().m_endMarks);
    EXPECT_EQ(x.GetPenModel().m_kind, y.GetPenModel().m_kind);
    EXPECT_EQ(x.GetPenModel().m_value, y.GetPenModel().m_value);
    EXPECT_EQ(x.GetFillModel().m_kind, y.GetFillModel().m_kind);
    EXPECT_EQ(x.GetFillModel().m_value, y.GetFillModel().m_value);
    EXPECT_EQ(x.IsClosed(), y.IsClosed());
    EXPECT_EQ(x.m_locked, y.m_locked);
    EXPECT_EQ(x.m_datumCode, y.m_datumCode);
    ExpectNear(y.GetDatum(), x.GetDatum(), "datum");
    EXPECT_NEAR(x.m_rotation, y.m_rotation, 1);
}

struct KindCase {
    const char* name;
    std::function<CVQShape*()> make;
};

CVQShape* Styled(CVQShape* shape, int i)
{
    PenModel pen = shape->GetPenModel();
    pen.m_kind = kPaintColor;
    pen.m_value = std::int32_t(RGB(10 * i, 200 - 5 * i, 3));
    pen.m_widthCode = BYTE(1 + i % 5);
    pen.m_endMarks = shape->IsClosed() ? 0 : BYTE(0x21 + i % 3);
    shape->CopyPenModelFrom(pen);
    if (shape->IsKindOf(RUNTIME_CLASS(CVQFillShape))) {
        FillModel fill;
        fill.m_kind = kPaintColor;
        fill.m_value = std::int32_t(RGB(1, 2, 3 + i));
        shape->SetFillModel(fill);
    }
    CVQShape::InfoArray info;
    info[0] = "Teil " + std::to_string(i);
    info[3] = "\xF8\xE6";
    shape->SetInfoArray(info);
    shape->m_locked = BYTE(i % 2);
    shape->UpdateExtents();
    shape->SetDatumCode(CVQShape::kDatumCenter);
    return shape;
}

const std::vector<KindCase>& Kinds()
{
    static const std::vector<KindCase> cases = {
        {"line", [] { return new CVQLineShape(P(-3, 0), P(10, 5), 15); }},
        {"polyline", [] { return Polygon(CVQPolygonShape::kFreehand, false, {P(0, 0), P(1, 3), P(4, 4)}); }},
        {"polygon", [] { return Polygon(CVQPolygonShape::kPolygon, true, {P(0, 0), P(8, 0), P(8, 8), P(0, 9)}); }},
        {"free spline", [] { return Polygon(CVQPolygonShape::kFreeSpline, false, {P(0, 0), P(5, 5), P(10, 0), P(15, 5)}); }},
        {"poly spline", [] { return Polygon(CVQPolygonShape::kPolySpline, true, {P(0, 0), P(5, 5), P(10, 0), P(7, -4), P(2, -2)}); }},
        {"bezier", [] { return WithPoints(new CVQBezierShape(7), {P(0, 0), P(1, 4), P(5, 4), P(6, 0), P(7, -3), P(9, -3), P(10, 0)}); }},
        {"open cubic", [] { return WithPoints(new CVQCubicShape(4, false), {P(0, 0), P(3, 6), P(9, 6), P(12, 0)}); }},
        {"closed cubic", [] { return WithPoints(new CVQCubicShape(3, true), {P(0, 0), P(6, 6), P(12, 0)}); }},
        {"rectangle", [] { return WithPoints(new CVQRectangle(0), {P(0, 0), P(6, 0), P(6, 3), P(0, 3)}); }},
        {"corner rectangle", [] { return WithPoints(new CVQRectangle(1), {P(1, 1), P(7, 1), P(7, 9), P(1, 9)}); }},
        {"rounded rectangle",
         [] {
             auto* r = WithPoints(new CVQRndRectangle(1), {P(0, 0), P(20, 0), P(20, 10), P(0, 10)});
             r->m_radii = LongPoint{2 * kOne + 0x8000, 3 * kOne};
             return r;
         }},
        {"ellipse", [] { return WithPoints(new CVQEllipse(1), {P(0, 0), P(10, 0), P(10, 4), P(0, 4)}); }},
        {"circle by diameter", [] { return WithPoints(new CVQCircle(CVQCircle::kDiameter), {P(0, 0), P(10, 0)}); }},
        {"circle by centre", [] { return WithPoints(new CVQCircle(CVQCircle::kCentreRadius), {P(5, 5), P(9, 5)}); }},
        {"circle by three points", [] { return WithPoints(new CVQCircle(CVQCircle::kThreePoint), {P(0, 0), P(4, 4), P(8, 0)}); }},
        {"radial arc",
         [] {
             auto* arc = WithPoints(new CVQArcShape(CVQArcShape::kRadial), {P(0, 0), P(10, 0), P(0, 10)});
             arc->m_direction = CVQArcShape::kCounterClockwise;
             return arc;
         }},
        {"three-point arc clockwise",
         [] {
             auto* arc = WithPoints(new CVQArcShape(CVQArcShape::kThreePoint), {P(0, 0), P(5, 5), P(10, 0)});
             arc->m_direction = CVQArcShape::kClockwise;
             return arc;
         }},
        {"three-point arc counterclockwise",
         [] {
             auto* arc = WithPoints(new CVQArcShape(CVQArcShape::kThreePoint), {P(0, 0), P(5, -5), P(10, 0)});
             arc->m_direction = CVQArcShape::kCounterClockwise;
             return arc;
         }},
        {"elliptic arc",
         [] {
             auto* arc = WithPoints(new CVQArcShape(CVQArcShape::kElliptic), {P(0, 0), P(8, 0), P(0, 4), P(8, 4)});
             arc->m_direction = CVQArcShape::kCounterClockwise;
             return arc;
         }},
        {"parallel line",
         [] {
             ParallelAttr attr{kPaintColor};
             attr.m_width = 4 * kOne;
             attr.m_alignment = 1;
             return new CVQParallelLine(P(0, 0), P(20, 0), attr);
         }},
        {"centred parallel polygon",
         [] {
             ParallelAttr attr{kPaintColor};
             attr.m_width = 4 * kOne;
             attr.m_alignment = 1;
             return WithPoints(new CVQParallelPolygon(3, false, attr), {P(0, 0), P(10, 0), P(10, 10)});
         }},
        {"closed parallel polygon",
         [] {
             ParallelAttr attr{kPaintColor};
             attr.m_width = 2 * kOne;
             attr.m_alignment = 0;
             return WithPoints(new CVQParallelPolygon(4, true, attr), {P(0, 0), P(10, 0), P(10, 10), P(0, 10)});
         }},
    };
    return cases;
}

class VQ60FileTest : public ::testing::Test {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

// Each kind alone on a layer comes back as it was, pen, fill, information,
// lock, datum and points; the layer's scale applies to every length.
TEST_F(VQ60FileTest, EveryKindComesBack)
{
    for (const int scale : {4, 9}) {
        int i = 0;
        for (const KindCase& kind : Kinds()) {
            SCOPED_TRACE(std::string(kind.name) + " at scale " + std::to_string(scale));
            CSolvaneDoc original;
            NewDrawing(original);
            original.GetLayer(0)->m_scaleIndex = scale;
            original.GetLayer(0)->m_shapes.Add(Styled(kind.make(), ++i));
            CSolvaneDoc read;
            RoundTrip(original, read);
            ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
            ExpectSameShape(*original.GetLayer(0)->m_shapes[0], *read.GetLayer(0)->m_shapes[0]);
        }
    }
}

TEST_F(VQ60FileTest, KindSpecificValuesComeBack)
{
    CSolvaneDoc original;
    NewDrawing(original);
    CLayer& layer = *original.GetLayer(0);
    auto* rounded = WithPoints(new CVQRndRectangle(0), {P(0, 0), P(20, 0), P(20, 10), P(0, 10)});
    rounded->m_radii = LongPoint{5 * kOne, 3 * kOne + 1};
    layer.m_shapes.Add(rounded);
    auto* line = new CVQLineShape(P(0, 0), P(4, 4), 45);
    line->m_rotation = 30 * kOne;
    layer.m_shapes.Add(line);
    ParallelAttr attr{kPaintColor};
    attr.m_width = 6 * kOne;
    attr.m_alignment = 2;
    attr.m_endCaps = 1;
    layer.m_shapes.Add(new CVQParallelLine(P(0, 0), P(9, 9), attr));
    for (int i = 0; i < layer.m_shapes.GetSize(); ++i)
        layer.m_shapes[i]->UpdateExtents();
    CSolvaneDoc read;
    RoundTrip(original, read);
    const CLayer& back = *read.GetLayer(0);
    ASSERT_EQ(back.m_shapes.GetSize(), 3);
    // Rounded corners keep their size, not a quarter of it.
    const auto* r = dynamic_cast<const CVQRndRectangle*>(back.m_shapes[0]);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_cornerMode, 0);
    ExpectNear(r->m_radii, rounded->m_radii, "corner");
    const auto* l = dynamic_cast<const CVQLineShape*>(back.m_shapes[1]);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->m_angleLock, 45);
    EXPECT_EQ(l->m_rotation, 30 * kOne);
    const ParallelAttr& band = back.m_shapes[2]->GetParallelAttr();
    EXPECT_EQ(band.m_width, attr.m_width);
    EXPECT_EQ(band.m_alignment, attr.m_alignment);
    EXPECT_EQ(band.m_endCaps, attr.m_endCaps);
}

// A group keeps its members in their order (written head first, they come
// back head first), and objects keep their order on the layer.
TEST_F(VQ60FileTest, GroupMembersAndLayerOrderKept)
{
    CSolvaneDoc original;
    NewDrawing(original);
    std::vector<CVQShape*> members;
    for (int i = 0; i < 3; ++i)
        members.push_back(Styled(new CVQLineShape(P(i, 0), P(i, 5), 0), i));
    auto* group = new CVQGroupShape(members);
    group->UpdateExtents();
    group->SetDatumCode(CVQShape::kDatumCenter);
    ASSERT_NE(group->GetDatum(), LongPoint{});
    CLayer& layer = *original.GetLayer(0);
    layer.m_shapes.Add(Styled(new CVQLineShape(P(9, 9), P(8, 8), 0), 7));
    layer.m_shapes.Add(group);
    layer.m_shapes.Add(Styled(WithPoints(new CVQRectangle(0), {P(0, 0), P(1, 0), P(1, 1), P(0, 1)}), 8));

    CSolvaneDoc read;
    RoundTrip(original, read);
    const CLayer& back = *read.GetLayer(0);
    ASSERT_EQ(back.m_shapes.GetSize(), 3);
    ExpectSameShape(*layer.m_shapes[0], *back.m_shapes[0]);
    ExpectSameShape(*layer.m_shapes[2], *back.m_shapes[2]);
    const auto* readGroup = dynamic_cast<const CVQGroupShape*>(back.m_shapes[1]);
    ASSERT_NE(readGroup, nullptr);
    ASSERT_EQ(readGroup->GetMembers().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectSameShape(*members[i], *readGroup->GetMembers()[i]);
    }
    // The group's datum at its centre stays there, and is written there.
    EXPECT_EQ(readGroup->GetExtents(), group->GetExtents());
    EXPECT_EQ(readGroup->m_datumCode, CVQShape::kDatumCenter);
    ExpectNear(readGroup->GetDatum(), group->GetDatum(), "group datum");
    CSolvaneDoc again;
    RoundTrip(read, again);
    ExpectNear(again.GetLayer(0)->m_shapes[1]->GetDatum(), group->GetDatum(), "group datum written back");
}

// Each layer's block holds that layer's objects only: layers with none, one
// and several objects, in turn, come back each with its own.
TEST_F(VQ60FileTest, EachLayerKeepsItsOwnObjects)
{
    CSolvaneDoc original;
    NewDrawing(original);
    const std::vector<int> counts{2, 0, 3, 1, 0};
    for (std::size_t i = 1; i < counts.size(); ++i)
        ASSERT_NE(original.AddLayer(("L" + std::to_string(i)).c_str()), nullptr);
    ASSERT_EQ(original.GetLayerCount(), int(counts.size()));
    for (std::size_t i = 0; i < counts.size(); ++i)
        for (int k = 0; k < counts[i]; ++k) {
            const int at = int(10 * i) + k;
            original.GetLayer(int(i))->m_shapes.Add(Styled(new CVQLineShape(P(at, 1), P(at + 1, 2 + k), 0), k));
        }

    CSolvaneDoc read;
    RoundTrip(original, read);
    ASSERT_EQ(read.GetLayerCount(), int(counts.size()));
    for (std::size_t i = 0; i < counts.size(); ++i) {
        SCOPED_TRACE(i);
        const CLayer& layer = *original.GetLayer(int(i));
        const CLayer& back = *read.GetLayer(int(i));
        EXPECT_EQ(back.m_name, layer.m_name);
        ASSERT_EQ(back.m_shapes.GetSize(), counts[i]);
        for (int k = 0; k < counts[i]; ++k)
            ExpectSameShape(*layer.m_shapes[k], *back.m_shapes[k]);
    }
}

// A save takes up the memory the last save on its thread left: what that
// save wrote must not show through. A drawing saved after a larger one, or
// after a smaller one, gives the bytes it gives when saved first on a thread
// of its own.
TEST_F(VQ60FileTest, SavesInTurnGiveTheBytesOfASaveAlone)
{
    const auto drawing = [](CSolvaneDoc& doc, int lines, int layers) {
        NewDrawing(doc);
        for (int i = 1; i < layers; ++i)
            ASSERT_NE(doc.AddLayer(("L" + std::to_string(i)).c_str()), nullptr);
        for (int i = 0; i < lines; ++i)
            doc.GetLayer(i % layers)->m_shapes.Add(Styled(new CVQLineShape(P(i, 0), P(i + 1, 3), 0), i % 7));
    };
    CSolvaneDoc small, large;
    drawing(small, 3, 2);
    drawing(large, 4000, 3);   // layer blocks of some 100 KB

    Bytes alone;
    std::thread([&] { alone = WriteToBytes(small); }).join();
    ASSERT_FALSE(alone.empty());
    Bytes largeAlone;
    std::thread([&] { largeAlone = WriteToBytes(large); }).join();

    const Bytes largeFirst = WriteToBytes(large);
    const Bytes afterLarge = WriteToBytes(small);
    const Bytes afterSmall = WriteToBytes(large);
    EXPECT_TRUE(largeFirst == largeAlone);
    EXPECT_TRUE(afterLarge == alone);
    EXPECT_TRUE(afterSmall == largeAlone);
}

// A text's characters, runs and settings come back; a middle-aligned text
// keeps its alignment and does not take a round pen from the same bits.
TEST_F(VQ60FileTest, TextComesBackWithItsRunsAndAlignment)
{
    struct Case {
        BYTE vJustify;
        bool roundPen;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{0, true}, Case{1, true}}) {
        SCOPED_TRACE(std::to_string(c.vJustify) + (c.roundPen ? " round" : ""));
        CSolvaneDoc original;
        NewDrawing(original);
        auto* text = new CVQText(CVQText::kFixedFrame);
        text->m_corners = {P(0, 0), P(40, 0), P(40, 20), P(0, 20)};
        text->m_textParams.m_vJustify = c.vJustify;
        text->m_textParams.m_hJustify = 2;
        text->m_textParams.m_lineSpacing = 1;
        CStyledTextStyle plain;
        plain.m_font = text->m_textParams.m_font;
        plain.m_color = RGB(10, 20, 30);
        CStyledTextStyle bold = plain;
        bold.m_font.lfWeight = 700;
        bold.m_color = RGB(200, 0, 0);
        for (char ch : std::string("ab"))
            text->GetBody().AppendChar(ch, plain);
        text->GetBody().AppendChar('\n', plain);
        for (char ch : std::string("cd"))
            text->GetBody().AppendChar(ch, bold);
        if (c.roundPen) {
            PenModel pen = text->GetPenModel();
            pen.SetRoundPen();
            text->CopyPenModelFrom(pen);
        }
        text->UpdateExtents();
        original.GetLayer(0)->m_shapes.Add(text);

        CSolvaneDoc read;
        RoundTrip(original, read);
        ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
        const auto* back = dynamic_cast<const CVQText*>(read.GetLayer(0)->m_shapes[0]);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetMode(), CVQText::kFixedFrame);
        EXPECT_EQ(std::string(back->GetBody().Chars().begin(), back->GetBody().Chars().end()), "ab\ncd");
        EXPECT_EQ(back->m_textParams.m_vJustify, c.vJustify);
        EXPECT_EQ(back->m_textParams.m_hJustify, 2);
        EXPECT_EQ(back->m_textParams.m_lineSpacing, 1);
        if (!c.roundPen) {
            EXPECT_FALSE(back->GetPenModel().IsRoundPen());
        }
        for (int k = 0; k < 4; ++k)
            ExpectNear(back->m_corners[std::size_t(k)], text->m_corners[std::size_t(k)], "corner");
        CStyledTextStyle first, last;
        back->GetBody().GetStyleAt(0, first);
        back->GetBody().GetStyleAt(4, last);
        EXPECT_EQ(first.m_color, plain.m_color);
        EXPECT_EQ(last.m_color, bold.m_color);
        EXPECT_EQ(first.m_font.lfWeight < 700, true);
        EXPECT_EQ(last.m_font.lfWeight, 700);
        EXPECT_EQ(std::string(last.m_font.lfFaceName), std::string(bold.m_font.lfFaceName));
    }
}

// Each run of a text reads back with the character set its font was
// written with: "m" with a superscript two typed under a Western keyboard
// stays a Western run, whatever the code page of the reader. The sets live
// in a slot the format keeps reserved, so that the font table is the
// format's own for any reader; a file without them (as Tovrine writes it)
// reads every run with character set 128, and a file of an earlier version
// (the sets after the font table's names) reads them still.
TEST_F(VQ60FileTest, TextRunsKeepTheCharacterSetTheirFontWasWrittenWith)
{
    CSolvaneDoc original;
    NewDrawing(original);
    auto* text = new CVQText(CVQText::kAutoResize);
    text->m_corners = {P(0, 0), P(40, 0), P(40, 20), P(0, 20)};
    CStyledTextStyle western;
    western.m_font = text->m_textParams.m_font;
    western.m_font.lfCharSet = ANSI_CHARSET;
    CStyledTextStyle japanese = western;
    japanese.m_font.lfCharSet = SHIFTJIS_CHARSET;
    CStyledTextStyle symbol = western;
    symbol.m_font.lfCharSet = 2;
    SetFaceName(symbol.m_font, "Symbol");
    text->GetBody().AppendChars("12.5 m\xB2", 7, western);
    text->GetBody().AppendChars("\x82\xA0", 2, japanese);
    text->GetBody().AppendChars("p", 1, symbol);
    text->UpdateExtents();
    original.GetLayer(0)->m_shapes.Add(text);
    Bytes bytes = WriteToBytes(original);

    const auto charSets = [](const Bytes& file) {
        CSolvaneDoc read;
        NewDrawing(read);
        FileProblem problem;
        EXPECT_TRUE(ReadBytes(read, file, problem));
        std::vector<int> out;
        if (read.GetLayerCount() < 1 || read.GetLayer(0)->m_shapes.GetSize() != 1)
            return out;
        const auto* back = dynamic_cast<const CVQText*>(read.GetLayer(0)->m_shapes[0]);
        EXPECT_NE(back, nullptr);
        if (!back)
            return out;
        EXPECT_EQ(std::string(back->GetBody().Chars().begin(), back->GetBody().Chars().end()),
                  "12.5 m\xB2\x82\xA0p");
        for (const std::size_t at : {0u, 7u, 9u}) {
            CStyledTextStyle style;
            back->GetBody().GetStyleAt(int(at), style);
            out.push_back(style.m_font.lfCharSet);
        }
        return out;
    };
    EXPECT_EQ(charSets(bytes), (std::vector<int>{ANSI_CHARSET, SHIFTJIS_CHARSET, 2}));

    const auto u32 = [](const Bytes& file, std::size_t at) {
        return std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 | std::uint32_t(file[at + 2]) << 8
               | file[at + 3];
    };
    const auto put32 = [](Bytes& file, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            file[at + std::size_t(k)] = std::uint8_t(v >> (24 - 8 * k));
    };

    // A reader that knows only the sections the format defines finds the
    // font table as the format has it: a count, then per font an id, a
    // length and the name, and nothing after the last name.
    const std::size_t tableAt = u32(bytes, VQ60Directory::FontTable);
    const std::size_t tableLength = u32(bytes, VQ60Directory::FontTable + 4);
    ASSERT_LE(tableAt + tableLength, bytes.size());
    std::size_t at = tableAt + 4;
    for (std::uint32_t i = 0, n = u32(bytes, tableAt); i < n; ++i) {
        ASSERT_LE(at + 3, tableAt + tableLength);
        at += 3 + bytes[at + 2];
    }
    EXPECT_EQ(at, tableAt + tableLength) << "bytes after the font table's last name";
    // The character sets are in a slot the format keeps reserved.
    const std::size_t setsAt = u32(bytes, VQ60Directory::FontCharSets);
    const std::size_t setsLength = u32(bytes, VQ60Directory::FontCharSets + 4);
    ASSERT_GE(setsLength, 8u);
    ASSERT_LE(setsAt + setsLength, bytes.size());
    EXPECT_EQ(Bytes(bytes.begin() + std::ptrdiff_t(setsAt), bytes.begin() + std::ptrdiff_t(setsAt + 4)),
              (Bytes{'C', 'S', 'E', 'T'}));

    // Without that section (as Tovrine writes its files) every run reads
    // with character set 128.
    Bytes without = bytes;
    put32(without, VQ60Directory::FontCharSets + 4, 0);
    EXPECT_EQ(charSets(without), (std::vector<int>{SHIFTJIS_CHARSET, SHIFTJIS_CHARSET, SHIFTJIS_CHARSET}));

    // A file of an earlier version, whose font table held the character
    // sets after the names, still reads them: the table and the sets are
    // put together at the file's end, the table's slot names them, and the
    // reserved slot is empty.
    Bytes earlier = without;
    const std::size_t joinedAt = earlier.size();
    earlier.insert(earlier.end(), bytes.begin() + std::ptrdiff_t(tableAt),
                   bytes.begin() + std::ptrdiff_t(tableAt + tableLength));
    earlier.insert(earlier.end(), bytes.begin() + std::ptrdiff_t(setsAt),
                   bytes.begin() + std::ptrdiff_t(setsAt + setsLength));
    put32(earlier, VQ60Directory::FontTable, std::uint32_t(joinedAt));
    put32(earlier, VQ60Directory::FontTable + 4, std::uint32_t(tableLength + setsLength));
    EXPECT_EQ(charSets(earlier), (std::vector<int>{ANSI_CHARSET, SHIFTJIS_CHARSET, 2}));

    // There, more character sets counted than the table holds (and than
    // the file, whose last section it is): the count is no count of this
    // program's, and the runs read as without it.
    const std::size_t count = joinedAt + tableLength + 4;
    for (const std::uint32_t sets : {std::uint32_t(earlier.size() - count - 4 + 1), std::uint32_t(0x10000)}) {
        SCOPED_TRACE(sets);
        Bytes damaged = earlier;
        put32(damaged, count, sets);
        EXPECT_EQ(charSets(damaged), (std::vector<int>{SHIFTJIS_CHARSET, SHIFTJIS_CHARSET, SHIFTJIS_CHARSET}));
    }
}

// Bitmaps keep their size and their colours at every depth.
TEST_F(VQ60FileTest, BitmapsKeepSizeAndColours)
{
    for (const int depth : {1, 8, 24, 32}) {
        SCOPED_TRACE(depth);
        Dib dib = Dib::Create(7, 5, depth);
        if (depth <= 8) {
            for (std::size_t i = 0; i < dib.colors.size(); ++i)
                dib.colors[i] = RGBQUAD{BYTE(i * 3), BYTE(255 - i), BYTE(i * 7), 0};
        }
        for (int y = 0; y < 5; ++y) {
            BYTE* row = dib.ScanLine(y);
            for (std::int64_t b = 0; b < dib.Stride(); ++b)
                row[b] = BYTE(y * 37 + b * 11);
        }
        const QImage expected = dib.ToImage();
        CSolvaneDoc original;
        NewDrawing(original);
        auto* bitmap = new CVQBitmap(RECT{1, 0, 6, 4}, LongRect{0, 0, 14 * kOne, 10 * kOne}, BitmapTable::Add(dib));
        bitmap->UpdateExtents();
        original.GetLayer(0)->m_shapes.Add(bitmap);
        CSolvaneDoc read;
        RoundTrip(original, read);
        ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
        const auto* back = dynamic_cast<const CVQBitmap*>(read.GetLayer(0)->m_shapes[0]);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->GetDib(), nullptr);
        EXPECT_EQ(back->GetDib()->Width(), 7);
        EXPECT_EQ(back->GetDib()->Height(), 5);
        EXPECT_EQ(back->m_source.left, 1);
        EXPECT_EQ(back->m_source.right, 6);
        EXPECT_EQ(back->m_source.bottom, 4);
        EXPECT_EQ(back->m_destination.right, 14 * kOne);
        const QImage actual = back->GetDib()->ToImage();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(actual.pixel(x, y) & 0xFFFFFF, expected.pixel(x, y) & 0xFFFFFF) << x << "," << y;
    }
}

// The document's settings: origin, page options, flags, units, field
// names, palette, layers.
TEST_F(VQ60FileTest, DocumentSettingsComeBack)
{
    CSolvaneDoc original;
    NewDrawing(original);
    original.SetOrigin(LongPoint{-12 * kOne, 30 * kOne + 5});
    original.SetPageNumberingOrder(1);
    original.SetPrintLastPageFirst(1);
    original.SetPrintRegistrationMarks(1);
    original.SetRulersShown(1);
    original.SetSnapToObject(1);
    original.SetHideGridLines(1);
    original.SetFieldName(1, "Preis");
    original.SetFieldName(4, "Gewicht");
    original.GetLayer(0)->m_name = "Grund";
    CLayer* second = original.AddLayer("Notiz");
    ASSERT_NE(second, nullptr);
    second->m_hidden = 1;
    second->m_grayed = 1;
    second->m_gridIndex = 3;
    original.SetActiveLayerIndex(0);

    CSolvaneDoc read;
    RoundTrip(original, read);
    EXPECT_EQ(read.Origin(), original.Origin());
    EXPECT_EQ(read.PageNumberingOrder(), 1);
    EXPECT_EQ(read.PrintLastPageFirst(), 1);
    EXPECT_EQ(read.PrintRegistrationMarks(), 1);
    EXPECT_EQ(read.RulersShown(), 1);
    EXPECT_EQ(read.SnapToObject(), 1);
    EXPECT_EQ(read.HideGridLines(), 1);
    EXPECT_EQ(read.UnitCode(), original.UnitCode());
    EXPECT_EQ(read.FieldNames()[1], "Preis");
    EXPECT_EQ(read.FieldNames()[4], "Gewicht");
    ASSERT_EQ(read.GetLayerCount(), 2);
    EXPECT_EQ(read.GetLayer(0)->m_name, "Grund");
    EXPECT_EQ(read.GetLayer(1)->m_name, "Notiz");
    EXPECT_EQ(read.GetLayer(1)->m_hidden, 1);
    EXPECT_EQ(read.GetLayer(1)->m_grayed, 1);
    EXPECT_EQ(read.GetLayer(1)->m_gridIndex, 3);
    EXPECT_EQ(read.ActiveLayerIndex(), 0);
    EXPECT_EQ(read.Tables().m_palette.GetEntryCount(), original.Tables().m_palette.GetEntryCount());
}

// The drawing's own text settings (the header's text format) name a font
// that the file's font table holds even when no object uses it: the
// header's font is filed before the table is written, whether the objects
// use no font, another one, or the same.
TEST_F(VQ60FileTest, TheHeadersFontIsInTheFontTable)
{
    struct Case {
        const char* name;
        const char* objectFace;  // a text object's face, or none
    };
    const char* const headerFace = "Century";
    for (const Case c : {Case{"no text", nullptr}, Case{"a text in another face", "Arial"},
                         Case{"a text in the same face", "Century"}}) {
        SCOPED_TRACE(c.name);
        CSolvaneDoc original;
        NewDrawing(original);
        TextParams defaultText = original.DefaultText();
        qstrncpy(defaultText.m_font.lfFaceName, headerFace, LF_FACESIZE);
        original.SetDefaultText(defaultText);
        if (c.objectFace) {
            auto* text = new CVQText(CVQText::kFixedFrame);
            text->m_corners = {P(0, 0), P(40, 0), P(40, 20), P(0, 20)};
            CStyledTextStyle style;
            style.m_font = text->m_textParams.m_font;
            qstrncpy(style.m_font.lfFaceName, c.objectFace, LF_FACESIZE);
            qstrncpy(text->m_textParams.m_font.lfFaceName, c.objectFace, LF_FACESIZE);
            text->GetBody().AppendChar('a', style);
            text->UpdateExtents();
            original.GetLayer(0)->m_shapes.Add(text);
        }
        const Bytes bytes = WriteToBytes(original);
        // The header's font id, and the names the font table gives ids.
        VQ60Header header;
        LoadWith(bytes, [&](VQ60Archive& ar) { ar.SerializeHeader(header); });
        std::map<std::uint16_t, std::string> names;
        VQ60Archive ar;
        ASSERT_TRUE(ar.LoadSection(std::span<const std::uint8_t>(bytes.data(), bytes.size()), VQ60Directory::FontTable));
        VQ60Stream& table = ar.GetStream();
        const std::uint32_t count = table.ReadLong();
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint16_t id = table.ReadShort();
            const std::uint8_t length = table.ReadByte();
            ASSERT_LE(length, table.Remaining());
            names[id] = std::string(reinterpret_cast<const char*>(table.m_cur), length);
            table.Skip(length);
        }
        const auto found = names.find(header.textFormat.fontId);
        ASSERT_NE(found, names.end()) << header.textFormat.fontId;
        EXPECT_EQ(found->second, headerFace);
        if (c.objectFace) {
            bool listed = false;
            for (const auto& [id, name] : names)
                listed = listed || name == c.objectFace;
            EXPECT_TRUE(listed);
        }
        // And the file reads.
        CSolvaneDoc read;
        NewDrawing(read);
        FileProblem problem;
        EXPECT_TRUE(ReadBytes(read, bytes, problem)) << int(problem.m_cause);
    }
}

// A drawing opened in a window takes the file's paper and scale into its
// printer settings, and its page becomes the printable part of that paper;
// one opened only to be read keeps the file's page and leaves the printer
// alone. The display flag the format carries at 718 comes back either way.
TEST_F(VQ60FileTest, PaperAndPageFollowTheFileInAWindowOnly)
{
    CSolvaneDoc original;
    NewDrawing(original);
    CPrinterSettings printer = original.PrinterSettings();
    printer.SetPaperSize(9);   // A4
    printer.SetScale(50);
    original.SetPrinterSettings(printer);
    original.SetPageSize(1000, 700);
    original.SetLayerSetupFlag(1);
    const Bytes file = WriteToBytes(original);
    FileProblem problem;

    CSolvaneDoc windowed;
    NewDrawing(windowed);
    printer = windowed.PrinterSettings();
    printer.SetPaperSize(1);
    windowed.SetPrinterSettings(printer);
    ASSERT_TRUE(ReadBytes(windowed, file, problem));
    EXPECT_EQ(windowed.PrinterSettings().GetPaperSize(), 9);
    EXPECT_EQ(windowed.PrinterSettings().GetScale(), 50);
    int width = 0, height = 0;
    windowed.GetPrintablePageSize(width, height);
    EXPECT_EQ(windowed.PageWidth(), width);
    EXPECT_EQ(windowed.PageHeight(), height);
    EXPECT_NE(windowed.PageWidth(), 1000);
    EXPECT_EQ(windowed.LayerSetupFlag(), 1);

    CSolvaneDoc readOnly;
    NewDrawing(readOnly);
    readOnly.SetPageSizeFromPrinter(0);
    printer = readOnly.PrinterSettings();
    printer.SetPaperSize(1);
    printer.SetScale(100);
    readOnly.SetPrinterSettings(printer);
    ASSERT_TRUE(ReadBytes(readOnly, file, problem));
    EXPECT_EQ(readOnly.PrinterSettings().GetPaperSize(), 1);
    EXPECT_EQ(readOnly.PrinterSettings().GetScale(), 100);
    EXPECT_EQ(readOnly.PageWidth(), 1000);
    EXPECT_EQ(readOnly.PageHeight(), 700);
    EXPECT_EQ(readOnly.LayerSetupFlag(), 1);
}

// A file read then written keeps every value: writing what was read gives
// the same bytes again.
TEST_F(VQ60FileTest, ReadThenWrittenGivesTheSameBytes)
{
    CSolvaneDoc original;
    NewDrawing(original);
    int i = 0;
    for (const KindCase& kind : Kinds())
        original.GetLayer(0)->m_shapes.Add(Styled(kind.make(), ++i));
    const Bytes first = WriteToBytes(original);
    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, first, problem));
    CSolvaneDoc again;
    NewDrawing(again);
    const Bytes second = WriteToBytes(read);
    ASSERT_TRUE(ReadBytes(again, second, problem));
    EXPECT_EQ(WriteToBytes(again), second);
    ASSERT_EQ(again.GetLayer(0)->m_shapes.GetSize(), original.GetLayer(0)->m_shapes.GetSize());
}

// An outline headed by an arc whose far end lies off its circle (its part
// written from the end on the circle, running the other way) runs from that
// end again after a read, a closed one the same way round, whichever way
// the arc turns; read and saved again, the drawing saves to the same bytes
// (a first save rounds to the file's units).
TEST_F(VQ60FileTest, OutlineStartingWithAnOffCircleArcKeepsItsStartAndWay)
{
    OffCircleOutline::ExpectKeptThroughSaves<Bytes>([](CSolvaneDoc& doc) { return WriteToBytes(doc); },
                                                    [](CSolvaneDoc& doc, const Bytes& bytes) {
                                                        FileProblem problem;
                                                        return ReadBytes(doc, bytes, problem);
                                                    },
                                                    false);
}

// An object whose fill is a bitmap of its own names a pattern the file
// holds: the pattern comes back as an entry of the document's item list.
TEST_F(VQ60FileTest, OwnPatternBitmapsAreWritten)
{
    CSolvaneDoc original;
    NewDrawing(original);
    const std::size_t items = original.Tables().m_packedItems.size();
    auto* rectangle = WithPoints(new CVQRectangle(0), {P(0, 0), P(6, 0), P(6, 3), P(0, 3)});
    Dib pattern = Dib::Create(8, 8, 32);
    for (std::size_t b = 0; b < pattern.bits.size(); b += 4)
        pattern.bits[b] = BYTE(b);
    FillModel fill;
    fill.m_kind = kPaintBitmap;
    fill.m_value = std::int32_t(BitmapTable::Add(pattern));
    rectangle->SetFillModel(fill);
    rectangle->UpdateExtents();
    original.GetLayer(0)->m_shapes.Add(rectangle);
    CSolvaneDoc read;
    RoundTrip(original, read);
    ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
    const FillModel& back = read.GetLayer(0)->m_shapes[0]->GetFillModel();
    EXPECT_EQ(back.m_kind, kPaintPattern);
    EXPECT_EQ(back.m_value, std::int32_t(items));
    EXPECT_EQ(read.Tables().m_packedItems.size(), items + 1);
}

// ---- files built field by field

struct BuiltFile {
    VQ60FileBytes f;
    VQ60Bytes block;
    std::uint64_t records = 0;
    std::uint32_t numerator = 1, denominator = 1;
    std::uint64_t lengthExtra = 0;   // a block length past what there is

    Bytes Finish()
    {
        VQ60Bytes counted;
        counted.u64(records);
        counted.data.insert(counted.data.end(), block.data.begin(), block.data.end());
        const std::uint32_t at = f.Section(0, counted);
        VQ60Bytes table;
        table.u32(1);
        LayerEntry(table, records, at, counted.size() + lengthExtra, true, numerator, denominator, 0x2C | 0x10 | 0x02, "Plan");
        f.Section(968, table);
        return f.Bytes();
    }
};

// A picture of 16 bits a pixel holds five bits of red, green and blue, in
// that order from bit 14 down; the top bit is no colour.
TEST_F(VQ60FileTest, SixteenBitPicturesSpreadFiveBitsToEachColour)
{
    BuiltFile b;
    VQ60Bytes pixels;
    pixels.u32(8).u16(0x8004).i16(0).i16(0).i16(2).i16(2);
    pixels.u16(0).u16(0).u32(0).u32(0x480000).u32(0x480000).u16(16).u16(16).u16(3).u16(5).u32(0).u32(0).u32(0);
    const std::uint16_t red = 31 << 10, green = 31 << 5, blue = 31, mixed = 0x8000 | 16 << 10 | 8 << 5 | 4;
    pixels.u16(red).u16(green).u16(blue).u16(mixed);
    const std::uint32_t at = b.f.Section(0, pixels);
    VQ60Bytes table;
    table.u32(1).u32(at).u32(std::uint32_t(pixels.size())).u16(1).u8(1).u8(0);
    b.f.Section(992, table);
    Head(b.block, 48, 1, 0, 0);
    Fill(b.block);
    b.block.ddb(0, 0).ddb(0, 10).ddb(10, 10).ddb(10, 0).i16(0).i16(0).i16(2).i16(2).u32(0).f32(0).u64(0);
    EmptyTrailer(b.block);
    b.records = 1;
    const Bytes file = b.Finish();

    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, file, problem)) << int(problem.m_cause);
    ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
    const auto* picture = dynamic_cast<const CVQBitmap*>(doc.GetLayer(0)->m_shapes[0]);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetDib(), nullptr);
    const QImage image = picture->GetDib()->ToImage();
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(image.pixel(0, 1) & 0xFFFFFF, 0x0000FFu);
    // 16, 8 and 4 of 31.
    EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, (131u << 16) | (65u << 8) | 32u);
}

// A group record followed by its two members, a hatch with information
// strings that is passed over, then a rectangle: the layer holds the
// rectangle in front of the group, the group its two members in file order.
TEST_F(VQ60FileTest, GeneratedFileReadsIntoTheExpectedDrawing)
{
    BuiltFile b;
    Head(b.block, 51, 10, 0, 0x20);
    b.block.u64(2).u64(11).u64(12).u64(0);
    EmptyTrailer(b.block);
    LineRecord(b.block, 11, 10, 0, 0, 28, 0);      // 28 units = 7.84 points
    LineRecord(b.block, 12, 10, 0, 28, 0, 56);
    Head(b.block, 61, 13, 0, 0, true);
    Fill(b.block);
    b.block.u8(1).u64(1).ddb(0, 0).u64(0).u8(0).u16(0).u32(0);
    for (const char* s : {"a", "b", "c", "d", "e"})
        b.block.str(s);
    EmptyTrailer(b.block);
    Head(b.block, 9, 14, 0, 0x28, true);
    Fill(b.block);
    b.block.ddb(0, 0).ddb(0, 100).ddb(50, 100).ddb(50, 0).u64(0);
    for (const char* s : {"Tisch", "", "", "4", ""})
        b.block.str(s);
    EmptyTrailer(b.block);
    b.records = 5;
    VQ60Bytes names;
    names.str("Preis").str("").str("").str("Farbe");
    b.f.Section(976, names);
    VQ60Bytes palette;
    palette.u64(8 + 2 + 14 + 32).u16(2).zeros(14);
    palette.u16(0xFFFF).u16(0).u16(0x8080).u16(2).zeros(8);
    palette.u16(0).u16(0x1111).u16(0).u16(2).zeros(8);
    b.f.Section(1008, palette);
    b.f.At(496, [](VQ60Bytes& v) { v.f64(-10); });   // origin x
    const Bytes file = b.Finish();

    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, file, problem)) << int(problem.m_cause);
    ASSERT_EQ(doc.GetLayerCount(), 1);
    const CLayer& layer = *doc.GetLayer(0);
    EXPECT_EQ(layer.m_name, "Plan");
    ASSERT_EQ(layer.m_shapes.GetSize(), 2);
    const auto* rectangle = dynamic_cast<const CVQRectangle*>(layer.m_shapes[0]);
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(rectangle->m_kind, 0);
    EXPECT_EQ(rectangle->m_locked, 1);
    // 100 units across, 50 down: 28 by 14 points.
    EXPECT_EQ(rectangle->GetShapePoint(2), P(28, 14));
    EXPECT_EQ(rectangle->GetInfoArray()[0], "Tisch");
    EXPECT_EQ(rectangle->GetInfoArray()[3], "4");
    EXPECT_EQ(rectangle->GetFillModel().m_kind, kPaintColor);
    EXPECT_EQ(rectangle->GetFillModel().m_value, std::int32_t(RGB(255, 0, 0)));
    const auto* group = dynamic_cast<const CVQGroupShape*>(layer.m_shapes[1]);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetMembers().size(), 2u);
    EXPECT_EQ(group->GetMembers()[0]->GetShapePoint(1), (LongPoint{Units(28), 0}));
    EXPECT_EQ(group->GetMembers()[1]->GetShapePoint(1), (LongPoint{0, Units(56)}));
    EXPECT_EQ(doc.FieldNames()[1], "Preis");
    EXPECT_EQ(doc.FieldNames()[4], "Farbe");
    ASSERT_EQ(doc.Tables().m_palette.GetEntryCount(), 2);
    PALETTEENTRY entries[2];
    doc.Tables().m_palette.GetPaletteEntries(0, 2, entries);
    EXPECT_EQ(entries[0].peRed, 0xFF);
    EXPECT_EQ(entries[0].peBlue, 0x80);
    EXPECT_EQ(entries[1].peGreen, 0x11);
    EXPECT_EQ(doc.Origin().x, Units(-10));
}

// A poly-spline record holds its vertices and their count; the polygon is
// made of exactly those.
TEST_F(VQ60FileTest, PolySplineRecordGivesItsVertices)
{
    BuiltFile b;
    Head(b.block, 14, 1, 0, 0x20);
    Fill(b.block);
    b.block.u8(1).u64(3).ddb(0, 0).ddb(0, 100).ddb(50, 50);
    EmptyTrailer(b.block);
    b.records = 1;
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, b.Finish(), problem));
    ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
    const auto* polygon = dynamic_cast<const CVQPolygonShape*>(doc.GetLayer(0)->m_shapes[0]);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetKind(), CVQPolygonShape::kPolySpline);
    ASSERT_EQ(polygon->GetNumPoints(), 3);
    EXPECT_EQ(polygon->GetShapePoint(2), P(14, 14));
    EXPECT_TRUE(polygon->IsClosed());
}

// A parallel polygon is placed by its own vertices, the last third of its
// points, whatever its band's sides say.
TEST_F(VQ60FileTest, ParallelPolygonTakesItsOwnVertices)
{
    BuiltFile b;
    Head(b.block, 101, 1, 0, 0x20);
    Fill(b.block);
    b.block.u8(0).u64(2);
    b.block.ddb(-5, 0).ddb(-5, 100);          // one side
    b.block.ddb(5, 0).ddb(5, 100);            // the other
    b.block.ddb(0, 0).ddb(0, 100);            // the vertices
    b.block.color(0, 0, 1, 1, 1, 0).f64(10).u8(2).u8(0).u8(0).u8(0).u32(0).u64(0);
    EmptyTrailer(b.block);
    b.records = 1;
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, b.Finish(), problem));
    ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
    const CVQShape& polygon = *doc.GetLayer(0)->m_shapes[0];
    ASSERT_EQ(polygon.GetNumShapePoints(), 2);
    EXPECT_EQ(polygon.GetShapePoint(0), P(0, 0));
    EXPECT_EQ(polygon.GetShapePoint(1), P(28, 0));
    EXPECT_EQ(polygon.GetParallelAttr().m_alignment, 1);
}

// Reports: each row descriptor is paired with its own row record; a kind-0
// descriptor gives a default row and shifts nothing.
TEST_F(VQ60FileTest, ReportRowsPairWithTheirOwnRecords)
{
    BuiltFile b;
    b.records = 0;
    VQ60Bytes reports;
    reports.u32(1).u16(1);
    reports.u16(0).str("Rooms").zeros(52).u16(0);
    for (int w : {10, 20, 30, 40, 50, 60})
        reports.u16(std::uint16_t(w));
    reports.u16(0).i16(3).u32(0).u16(0).u32(0).u8(0).u16(0).u16(0).zeros(32);
    reports.u32(0).u32(0);                               // no page format, no print settings
    reports.u32(3);
    reports.u8(0).u8(0).u16(0).u32(0);                   // kind 0
    reports.u8(0).u8(1).u16(0).u32(0);                   // text
    reports.u8(0).u8(2).u16(0).u32(0);                   // criteria
    reports.u32(0).u32(0).u16(0).u8(0).u8(0).u8(1).u8(2).zeros(4).u16(0).zeros(28);
    for (const char* cell : {"A", "B", "C", "D", "E", "F"})
        reports.str(cell);
    reports.u32(0).u16(0).u8(0).u8(0).u16(1).u16(2).u16(3).u16(4).u16(5).u16(128);
    b.f.Section(1032, reports);
    CSolvaneDoc doc;
    NewDrawing(doc);
    const std::size_t before = doc.Reports().size();
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, b.Finish(), problem)) << int(problem.m_cause);
    ASSERT_EQ(doc.Reports().size(), before + 1);
    const CVQReport& report = *doc.Reports().back();
    EXPECT_EQ(report.m_name, "Rooms");
    EXPECT_EQ(report.m_columnWidths[5], 60);
    ASSERT_EQ(report.m_rows.size(), 3u);
    EXPECT_EQ(report.m_rows[0]->m_cells[0], "");
    EXPECT_EQ(report.m_rows[1]->m_kind, ReportRowKind::Text);
    EXPECT_EQ(report.m_rows[1]->m_cells[5], "F");
    EXPECT_EQ(report.m_rows[1]->m_justifications[0], ReportCellJustification::Centered);
    EXPECT_EQ(report.m_rows[1]->m_justifications[1], ReportCellJustification::Right);
    EXPECT_EQ(report.m_rows[2]->m_kind, ReportRowKind::Criteria);
    EXPECT_EQ(report.m_rows[2]->m_columnCodes[5], ReportColumnCode::Results);
}

// Damaged files are refused and the document stays as it was.
// The file offset of a section's body, from its descriptor.
std::uint32_t SectionOffset(const Bytes& b, int slot)
{
    return std::uint32_t(b[std::size_t(slot)]) << 24 | std::uint32_t(b[std::size_t(slot) + 1]) << 16
           | std::uint32_t(b[std::size_t(slot) + 2]) << 8 | b[std::size_t(slot) + 3];
}

// Refused files: the cause, and for damage the byte where the file stopped
// holding together (where a read ran past an end, else the start of the
// record, entry or descriptor that did not hold).
TEST_F(VQ60FileTest, DamagedFilesAreRefusedAndTheDocumentKept)
{
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        FileProblem::Cause cause;
        std::function<ULONGLONG(const Bytes&)> at = nullptr;
    };
    // The first layer block starts right after the directory, its first
    // record after the block's count.
    constexpr ULONGLONG kFirstRecord = 1160 + 8;
    const auto layerTable = [](const Bytes& b) { return ULONGLONG(SectionOffset(b, 968)); };
    auto withLine = [](std::function<void(BuiltFile&)> change) {
        BuiltFile b;
        LineRecord(b.block, 1, 0, 0, 0, 10, 10);
        b.records = 1;
        change(b);
        return b.Finish();
    };
    const std::vector<Case> cases = {
        {"empty", [] { return Bytes{}; }, FileProblem::Cause::Empty},
        {"shorter than the header", [] { Bytes b = VQ60FileBytes().Bytes(); b.resize(959); return b; },
         FileProblem::Cause::Damaged, [](const Bytes&) { return ULONGLONG(959); }},
        {"cut inside the directory", [=] { Bytes b = withLine([](BuiltFile&) {}); b.resize(1000); return b; },
         FileProblem::Cause::Damaged, [](const Bytes&) { return ULONGLONG(1000); }},
        {"the last section cut short", [=] { Bytes b = withLine([](BuiltFile&) {}); b.pop_back(); return b; },
         FileProblem::Cause::Damaged, [](const Bytes&) { return ULONGLONG(968); }},
        {"a section placed past the end", [=] {
             Bytes b = withLine([](BuiltFile&) {});
             b[1072] = 0x10;   // the font table, 4 bytes at 256 MB
             b[1072 + 7] = 4;
             return b;
         }, FileProblem::Cause::Damaged, [](const Bytes&) { return ULONGLONG(1072); }},
        {"wrong magic", [=] { Bytes b = withLine([](BuiltFile&) {}); b[3] = 'X'; return b; }, FileProblem::Cause::NotADrawing},
        {"wrong version", [=] { Bytes b = withLine([](BuiltFile&) {}); b[5] = 0x31; return b; }, FileProblem::Cause::NotADrawing},
        {"wrong type", [=] { Bytes b = withLine([](BuiltFile&) {}); b[7] = 8; return b; }, FileProblem::Cause::NotADrawing},
        {"type-2 record", [=] {
             return withLine([](BuiltFile& b) { b.block.data[3] = 2; });
         }, FileProblem::Cause::Damaged, [=](const Bytes&) { return kFirstRecord; }},
        {"more records than the block holds", [=] {
             return withLine([](BuiltFile& b) { b.records = 2; });
         }, FileProblem::Cause::Damaged, layerTable},
        {"a huge record count", [=] {
             return withLine([](BuiltFile& b) { b.records = ~std::uint64_t(0); });
         }, FileProblem::Cause::Damaged},
        {"a zero layer scale", [=] {
             return withLine([](BuiltFile& b) { b.denominator = 0; });
         }, FileProblem::Cause::Damaged},
        {"a bitmap index past the table", [] {
             BuiltFile b;
             Head(b.block, 48, 1, 0, 0);
             Fill(b.block);
             b.block.ddb(0, 0).ddb(0, 10).ddb(10, 10).ddb(10, 0).i16(0).i16(0).i16(1).i16(1).u32(0).f32(0).u64(0);
             EmptyTrailer(b.block);
             b.records = 1;
             return b.Finish();
         }, FileProblem::Cause::Damaged},
        {"a bitmap item of negative size", [] {
             BuiltFile b;
             VQ60Bytes pixels;
             pixels.u32(0).u16(0x8004).i16(0).i16(0).i16(-1).i16(1);
             const std::uint32_t at = b.f.Section(0, pixels);
             VQ60Bytes table;
             table.u32(1).u32(at).u32(std::uint32_t(pixels.size())).u16(1).u8(0).u8(0);
             b.f.Section(992, table);
             return b.Finish();
         }, FileProblem::Cause::Damaged},
        {"a colour item of a pixel size the format has no rows for", [] {
             BuiltFile b;
             VQ60Bytes pixels;
             pixels.u32(0).u16(0x8000).i16(0).i16(0).i16(4000).i16(4000);
             pixels.u16(0).u16(0).u32(0).u32(0x480000).u32(0x480000).u16(0).u16(0).u16(1).u16(0).u32(0).u32(0).u32(0);
             const std::uint32_t at = b.f.Section(0, pixels);
             VQ60Bytes table;
             table.u32(1).u32(at).u32(std::uint32_t(pixels.size())).u16(1).u8(1).u8(0);
             b.f.Section(992, table);
             return b.Finish();
         }, FileProblem::Cause::Damaged},
        {"a layer block past the end", [=] {
             return withLine([](BuiltFile& b) { b.lengthExtra = 1000; });
         }, FileProblem::Cause::Damaged, [=](const Bytes& b) { return layerTable(b) + 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.make();
        CSolvaneDoc doc;
        NewDrawing(doc);
        doc.GetLayer(0)->m_name = "Kept";
        doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(P(1, 1), P(2, 2), 0));
        const int unit = doc.UnitCode();
        FileProblem problem;
        const bool read = ReadBytes(doc, bytes, problem);
        EXPECT_FALSE(read);
        EXPECT_EQ(problem.m_cause, c.cause);
        if (c.at) {
            EXPECT_EQ(problem.m_offset, std::optional<ULONGLONG>(c.at(bytes)));
        }
        ASSERT_EQ(doc.GetLayerCount(), 1);
        EXPECT_EQ(doc.GetLayer(0)->m_name, "Kept");
        EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
        EXPECT_EQ(doc.UnitCode(), unit);
    }
}

// A drawing cut off anywhere after its header is damaged where it stops
// holding together, never an empty drawing.
TEST_F(VQ60FileTest, ACutOffDrawingIsDamagedNotEmpty)
{
    CSolvaneDoc original;
    NewDrawing(original);
    CLayer& layer = *original.GetLayer(0);
    layer.m_shapes.Add(Styled(new CVQLineShape(P(0, 0), P(10, 5), 0), 1));
    auto* text = new CVQText(CVQText::kFixedFrame);
    text->m_corners = {P(20, 20), P(60, 20), P(60, 30), P(20, 30)};
    CStyledTextStyle plain;
    plain.m_font = text->m_textParams.m_font;
    for (char ch : std::string("Plan"))
        text->GetBody().AppendChar(ch, plain);
    text->UpdateExtents();
    layer.m_shapes.Add(text);
    const Bytes whole = WriteToBytes(original);
    for (const std::size_t length : {whole.size() - 1, whole.size() / 2, std::size_t(1200), std::size_t(1100)}) {
        SCOPED_TRACE(length);
        const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        EXPECT_FALSE(ReadBytes(doc, cut, problem));
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::Damaged);
        ASSERT_TRUE(problem.m_offset.has_value());
        EXPECT_LE(*problem.m_offset, length);
    }
}

// A save that fails leaves the file that was there as it was; one that
// succeeds replaces it.
TEST_F(VQ60FileTest, FailedSaveKeepsThePreviousFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("plan.vq60");
    CSolvaneDoc good;
    NewDrawing(good);
    good.GetLayer(0)->m_shapes.Add(new CVQLineShape(P(0, 0), P(5, 5), 0));
    FileProblem problem;
    ASSERT_TRUE(WriteVQ60File(good, path, problem));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // A bitmap wider than the format's rows cannot be written.
    CSolvaneDoc bad;
    NewDrawing(bad);
    bad.GetLayer(0)->m_shapes.Add(
        new CVQBitmap(RECT{0, 0, 5000, 1}, LongRect{0, 0, 50 * kOne, kOne}, BitmapTable::Add(Dib::Create(5000, 1, 32))));
    EXPECT_FALSE(WriteVQ60File(bad, path, problem));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::ContentNotWritable);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    CSolvaneDoc read;
    NewDrawing(read);
    ASSERT_TRUE(ReadVQ60File(read, path, problem));
    EXPECT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
}

// .vq60 drawings open and save through the program's tables, and a .vq60
// drawing under a classic name is handed on by the classic reader.
TEST_F(VQ60FileTest, OpenAndSaveAsReachTheFormat)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CSolvaneDoc doc;
    NewDrawing(doc);
    doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(P(0, 0), P(5, 5), 0));
    FileProblem problem;
    const DrawingWriters writers = DefaultDrawingWriters();
    ASSERT_TRUE(writers.Of(FileFormat::VQ60));
    const QString path = dir.filePath("plan.vq60");
    ASSERT_TRUE(writers.Of(FileFormat::VQ60)(doc, path, problem));
    const DrawingReaders readers = DefaultDrawingReaders();
    ASSERT_TRUE(readers.readVQ60);
    CSolvaneDoc opened;
    NewDrawing(opened);
    ASSERT_TRUE(readers.readVQ60(opened, path, problem));
    EXPECT_EQ(opened.GetLayer(0)->m_shapes.GetSize(), 1);
    const QString classic = dir.filePath("plan.vqd");
    ASSERT_TRUE(QFile::copy(path, classic));
    CSolvaneDoc handed;
    NewDrawing(handed);
    ASSERT_TRUE(ReadVQDFile(handed, classic, false, problem));
    EXPECT_EQ(handed.GetLayer(0)->m_shapes.GetSize(), 1);
}

// A dimension line with its text, and an area label in front of its
// rectangle: each label comes back attached to its owner, with its text,
// and the line keeps the style of its text (written where it is read).
TEST_F(VQ60FileTest, DimensionLinesAndAreaLabelsComeBackAttached)
{
    for (const std::int16_t style : {CVQDimLine::kUnrotated, CVQDimLine::kAlong, CVQDimLine::kAbove}) {
        SCOPED_TRACE(style);
        CSolvaneDoc original;
        NewDrawing(original);
        CLayer& layer = *original.GetLayer(0);
        auto* dimLine = new CVQDimLine(P(0, 20), P(10, 20), style);
        dimLine->m_angleLock = 30;
        auto* dimText = new CVQDimStr(true, dimLine);
        dimText->m_value = "10\xB0";
        dimText->SetShapePoint(0, P(5, 21));
        dimLine->SetAttachedLabel(dimText);
        auto* owner = WithPoints(new CVQRectangle(1), {P(0, 0), P(4, 0), P(4, 4), P(0, 4)});
        auto* area = new CVQArea(true, owner);
        area->m_value = "16 m\xB2";
        area->SetShapePoint(0, P(2, 2));
        owner->SetAttachedLabel(area);
        for (CVQShape* shape : std::initializer_list<CVQShape*>{dimText, dimLine, area, owner}) {
            shape->UpdateExtents();
            layer.m_shapes.Add(shape);
        }
        CSolvaneDoc read;
        RoundTrip(original, read);
        const CLayer& back = *read.GetLayer(0);
        ASSERT_EQ(back.m_shapes.GetSize(), 4);
        const auto* text = dynamic_cast<const CVQDimStr*>(back.m_shapes[0]);
        const auto* line = dynamic_cast<const CVQDimLine*>(back.m_shapes[1]);
        const auto* label = dynamic_cast<const CVQArea*>(back.m_shapes[2]);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(line->GetAttachedLabel(), text);
        EXPECT_EQ(text->m_pOwner, line);
        EXPECT_EQ(text->m_value, "10\xB0");
        ExpectNear(text->GetShapePoint(0), P(5, 21), "text position");
        EXPECT_EQ(line->m_textStyle, style);
        EXPECT_EQ(line->m_angleLock, 30);
        ExpectNear(line->GetShapePoint(1), P(10, 20), "line end");
        EXPECT_EQ(back.m_shapes[3]->GetAttachedLabel(), label);
        EXPECT_EQ(label->m_pOwner, back.m_shapes[3]);
        EXPECT_EQ(label->m_value, "16 m\xB2");
    }
}

// A centre mark keeps its centre, radii, standard and format.
TEST_F(VQ60FileTest, CentreMarkComesBack)
{
    CSolvaneDoc original;
    NewDrawing(original);
    DimStandard standard;
    standard.Init(1);
    DimFormat format;
    format.Init(0, 1);
    format.m_textDisplay = 2;
    auto* mark = new CVQCenterDim(standard, format, P(10, 12), 4 * kOne, 3 * kOne);
    CDocMapper mapper(&original);
    mark->ApplyDimFormat(mapper);
    mark->UpdateExtents();
    original.GetLayer(0)->m_shapes.Add(mark);
    CSolvaneDoc read;
    RoundTrip(original, read);
    ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
    const auto* back = dynamic_cast<const CVQCenterDim*>(read.GetLayer(0)->m_shapes[0]);
    ASSERT_NE(back, nullptr);
    ExpectNear(back->m_centre, mark->m_centre, "centre");
    EXPECT_NEAR(back->m_rx, mark->m_rx, 1);
    EXPECT_NEAR(back->m_ry, mark->m_ry, 1);
    EXPECT_EQ(back->m_format.m_textDisplay, 2);
    EXPECT_NEAR(back->m_crossLength, mark->m_crossLength, 2);
    EXPECT_NEAR(back->m_gap, mark->m_gap, 2);
}


// The measured dimensions as the program leaves them: texts set, laid out
// from their points, the points kept where they stand.
void LayOut(CSolvaneDoc& doc, CVQAssocDim& dim, const CString& value, const CString& tolerance1 = CString(),
            const CString& tolerance2 = CString())
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CDocMapper mapper(&doc);
    CDrawContext context(&dc, &mapper, &doc.Tables());
    context.m_pDimStandard = &dim.m_standard;
    dim.GetDimStr()->SetTexts(context, value, tolerance1, tolerance2);
    dim.ApplyDimFormat(mapper);
    std::vector<LongPoint> points;
    for (int i = 0; i < dim.GetNumShapePoints(); ++i)
        points.push_back(dim.GetShapePoint(i));
    dim.ApplyDimFormat(mapper);
    for (int i = 0; i < int(points.size()); ++i)
        if (i != 7)
            dim.SetShapePoint(i, points[std::size_t(i)]);
    dim.UpdateExtents();
}

// Linear, radial and angular dimensions come back with their kind, angle,
// radius, marks, format (its own label and round-off included), texts and
// points; one inside a group keeps its place there; and the file written
// from what was read is the file read.
TEST_F(VQ60FileTest, MeasuredDimensionsComeBack)
{
    CSolvaneDoc original;
    NewDrawing(original);
    DimStandard standard;
    standard.Init(0);
    DimFormat format;
    format.Init(DimFormat::kLinear, 0);
    format.m_showLabel = true;
    format.m_label = "Stra\xDF" "e";
    format.m_roundOff = 5;
    auto* linear = new CVQLineDim(standard, format, 3, 9, CVQLineDim::kParallel, 0x1E0000);
    WithPoints(linear, {P(0, 30), P(20, 40), P(8, 44)});
    LayOut(original, *linear, CString(format.m_label));
    DimFormat radialFormat;
    radialFormat.Init(DimFormat::kRadial, 0);
    radialFormat.m_roundOff = 2;
    auto* diameter = new CVQRadialDim(standard, radialFormat, 2, 7, CVQRadialDim::kDiameter, P(80, 30), 5 * kOne,
                                      P(90, 36));
    LayOut(original, *diameter, CString("\xD8" "10"), CString("+0.1"), CString("-0.1"));
    DimFormat angularFormat;
    angularFormat.Init(DimFormat::kAngular, 0);
    auto* angular = new CVQAngularDim(standard, angularFormat, 6, 6, false);
    angular->SetShapePoint(0, P(110, 30));
    angular->SetShapePoint(1, P(100, 40));
    angular->SetShapePoint(2, P(112, 38));
    angular->SetShapePoint(12, P(100, 30));
    LayOut(original, *angular, CString("270\xB0"));
    auto* group = new CVQGroupShape;
    group->AddMember(angular);
    group->UpdateExtents();
    CLayer& layer = *original.GetLayer(0);
    layer.m_shapes.Add(linear);
    layer.m_shapes.Add(diameter);
    layer.m_shapes.Add(group);

    const Bytes first = WriteToBytes(original);
    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, first, problem)) << int(problem.m_cause);
    const CLayer& back = *read.GetLayer(0);
    ASSERT_EQ(back.m_shapes.GetSize(), 3);
    const auto* readGroup = dynamic_cast<const CVQGroupShape*>(back.m_shapes[2]);
    ASSERT_NE(readGroup, nullptr);
    ASSERT_EQ(readGroup->GetMembers().size(), 1u);
    const CVQAssocDim* dims[] = {linear, diameter, angular};
    const CVQShape* again[] = {back.m_shapes[0], back.m_shapes[1], readGroup->GetMembers()[0]};
    for (int k = 0; k < 3; ++k) {
        const CVQAssocDim& x = *dims[k];
        const auto* y = dynamic_cast<const CVQAssocDim*>(again[k]);
        SCOPED_TRACE(x.GetRuntimeClass()->m_lpszClassName);
        ASSERT_NE(y, nullptr);
        ASSERT_EQ(x.GetRuntimeClass(), y->GetRuntimeClass());
        for (int i = 0; i < x.GetNumShapePoints(); ++i)
            ExpectNear(y->GetShapePoint(i), x.GetShapePoint(i), "point " + std::to_string(i));
        EXPECT_EQ(y->m_startMark, x.m_startMark);
        EXPECT_EQ(y->m_endMark, x.m_endMark);
        EXPECT_EQ(y->m_format.m_roundOff, x.m_format.m_roundOff);
        EXPECT_EQ(y->m_format.m_showLabel, x.m_format.m_showLabel);
        EXPECT_EQ(y->m_format.m_label, x.m_format.m_label);
        ASSERT_NE(y->GetDimStr(), nullptr);
        EXPECT_EQ(y->GetDimStr()->m_pOwner, y);
        EXPECT_EQ(y->GetDimStr()->m_value, x.GetDimStr()->m_value);
        EXPECT_EQ(y->GetDimStr()->m_tolerance1, x.GetDimStr()->m_tolerance1);
        EXPECT_EQ(y->GetDimStr()->m_tolerance2, x.GetDimStr()->m_tolerance2);
    }
    const auto* linearBack = static_cast<const CVQLineDim*>(again[0]);
    EXPECT_EQ(linearBack->m_kind, CVQLineDim::kParallel);
    EXPECT_NEAR(linearBack->m_angle, linear->m_angle, 1);
    const auto* diameterBack = static_cast<const CVQRadialDim*>(again[1]);
    EXPECT_TRUE(diameterBack->IsDiameter());
    EXPECT_NEAR(diameterBack->m_geometry.m_radius, diameter->m_geometry.m_radius, 2);
    EXPECT_EQ(static_cast<const CVQAngularDim*>(again[2])->m_smallAngle, angular->m_smallAngle);

    const Bytes second = WriteToBytes(read);
    CSolvaneDoc third;
    NewDrawing(third);
    ASSERT_TRUE(ReadBytes(third, second, problem));
    EXPECT_EQ(WriteToBytes(third), second);
}

// A measured dimension's record built by hand: the associative part with a
// format (label shown or not), a zero standard, the three texts and the
// format's label, then the thirteen points (x, y in the file's unit).
void LineDimRecord(VQ60Bytes& b, std::uint32_t type, std::uint64_t id, double rotation, bool labelShown,
                   std::string_view value, std::string_view label, const std::vector<std::pair<double, double>>& points,
                   std::uint64_t parent = 0, std::uint32_t flags = 0)
{
    Head(b, type, id, parent, flags, false, 0, rotation);
    Fill(b);
    b.u16(2).u32(0).u32(12).f64(0);
    b.u16(0).u8(1).u8(0).u8(0).u8(labelShown ? 1 : 0).u8(0).u8(0).u16(0).u16(0).u16(0).u16(0);
    b.f64(0).f64(0).u64(0).u64(0);
    b.zeros(80).zeros(64);
    b.str(value).str("").str("").u64(0).u32(0).str(label);
    for (const auto& [x, y] : points)
        b.ddb(y, x);
    b.u32(0).f64(0).f64(0).u64(0);
    EmptyTrailer(b);
}

// Thirteen points: (i, 2i) for each, but those given.
std::vector<std::pair<double, double>> Points13(std::initializer_list<std::pair<int, std::pair<double, double>>> given)
{
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 13; ++i)
        points.emplace_back(10.0 * i, 20.0 * i);
    for (const auto& [i, p] : given)
        points[std::size_t(i)] = p;
    return points;
}

const CVQAssocDim& ReadOneDimension(BuiltFile& b, CSolvaneDoc& doc)
{
    b.records = 1;
    const Bytes file = b.Finish();
    NewDrawing(doc);
    FileProblem problem;
    EXPECT_TRUE(ReadBytes(doc, file, problem)) << int(problem.m_cause);
    EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
    const auto* dim = dynamic_cast<const CVQAssocDim*>(doc.GetLayer(0)->m_shapes[0]);
    if (!dim)
        throw std::runtime_error("no dimension read");
    return *dim;
}

// A dimension inside a group stays there, whatever its round-off: the
// round-off is no part of the record flags that say whether the parent is a
// compound outline and how the pen ends. A file that has it there (as
// Tovrine writes it) keeps the dimension in its group too.
TEST_F(VQ60FileTest, DimensionsInAGroupStayInTheirGroup)
{
    for (const short roundOff : {1, 3, 5, 9, 15}) {
        SCOPED_TRACE(roundOff);
        CSolvaneDoc original;
        NewDrawing(original);
        DimStandard standard;
        standard.Init(0);
        DimFormat format;
        format.Init(DimFormat::kLinear, 0);
        format.m_roundOff = roundOff;
        auto* linear = new CVQLineDim(standard, format, 3, 9, CVQLineDim::kParallel, 0);
        WithPoints(linear, {P(0, 30), P(20, 30), P(8, 36)});
        LayOut(original, *linear, CString("20"));
        // Its pen's round ends share the record's flags with the round-off
        // no longer.
        PenModel round = linear->GetPenModel();
        round.SetRoundPen();
        linear->CopyPenModelFrom(round);
        DimFormat radialFormat;
        radialFormat.Init(DimFormat::kRadial, 0);
        radialFormat.m_roundOff = roundOff;
        auto* radius = new CVQRadialDim(standard, radialFormat, 2, 7, CVQRadialDim::kRadius, P(80, 30), 5 * kOne,
                                        P(90, 36));
        LayOut(original, *radius, CString("R5"));
        auto* line = new CVQLineShape(P(0, 0), P(9, 9), 0);
        line->UpdateExtents();
        auto* group = new CVQGroupShape(std::vector<CVQShape*>{linear, radius, line});
        group->UpdateExtents();
        original.GetLayer(0)->m_shapes.Add(group);

        CSolvaneDoc read;
        RoundTrip(original, read);
        ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
        const auto* back = dynamic_cast<const CVQGroupShape*>(read.GetLayer(0)->m_shapes[0]);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetMembers().size(), 3u);
        const auto* linearBack = dynamic_cast<const CVQLineDim*>(back->GetMembers()[0]);
        const auto* radiusBack = dynamic_cast<const CVQRadialDim*>(back->GetMembers()[1]);
        ASSERT_NE(linearBack, nullptr);
        ASSERT_NE(radiusBack, nullptr);
        EXPECT_EQ(linearBack->m_format.m_roundOff, roundOff);
        EXPECT_EQ(radiusBack->m_format.m_roundOff, roundOff);
        EXPECT_TRUE(linearBack->GetPenModel().IsRoundPen());
        EXPECT_FALSE(radiusBack->GetPenModel().IsRoundPen());
    }

    BuiltFile b;
    Head(b.block, 51, 10, 0, 0);
    b.block.u64(1).u64(11).u64(0);
    EmptyTrailer(b.block);
    LineDimRecord(b.block, 81, 11, 0, false, "20", "", Points13({}), 10, 0x100);
    b.records = 2;
    const Bytes file = b.Finish();
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, file, problem)) << int(problem.m_cause);
    ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
    const auto* group = dynamic_cast<const CVQGroupShape*>(doc.GetLayer(0)->m_shapes[0]);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetMembers().size(), 1u);
    EXPECT_NE(dynamic_cast<const CVQLineDim*>(group->GetMembers()[0]), nullptr);
}

// An aligned record takes its rotation as its angle; a repeated point
// stands for the one before it.
TEST_F(VQ60FileTest, GeneratedLinearDimensionRecord)
{
    BuiltFile b;
    // #9 equals #10: point 5 is point 4 (#8), not #10; #11 differs from #12.
    LineDimRecord(b.block, 83, 1, 30, false, "12", "",
                  Points13({{8, {50, 60}}, {9, {70, 80}}, {10, {70, 80}}, {11, {1, 1}}, {12, {90, 95}}}));
    CSolvaneDoc doc;
    const auto& dim = static_cast<const CVQLineDim&>(ReadOneDimension(b, doc));
    EXPECT_EQ(dim.m_kind, CVQLineDim::kParallel);
    EXPECT_EQ(dim.m_angle, 30 * kOne);
    EXPECT_EQ(dim.GetShapePoint(0), (LongPoint{0, 0}));
    EXPECT_EQ(dim.GetShapePoint(2), (LongPoint{Units(20), Units(40)}));
    EXPECT_EQ(dim.GetShapePoint(3), (LongPoint{Units(70), Units(140)}));   // #7
    EXPECT_EQ(dim.GetShapePoint(4), (LongPoint{Units(50), Units(60)}));    // #8
    EXPECT_EQ(dim.GetShapePoint(5), dim.GetShapePoint(4));
    EXPECT_EQ(dim.GetShapePoint(6), (LongPoint{Units(90), Units(95)}));    // #12
    EXPECT_EQ(dim.GetShapePoint(8), (LongPoint{Units(30), Units(60)}));    // #3
    EXPECT_EQ(dim.GetShapePoint(11), (LongPoint{Units(60), Units(120)}));  // #6
    EXPECT_EQ(dim.GetDimStr()->m_value, "12");
}

// A diameter record's radius is half its dimension line.
TEST_F(VQ60FileTest, GeneratedDiameterRecordHalvesItsLine)
{
    BuiltFile b;
    LineDimRecord(b.block, 86, 1, 0, false, "10", "", Points13({{0, {40, 40}}, {7, {0, 0}}, {8, {0, 10}}}));
    CSolvaneDoc doc;
    const auto& dim = static_cast<const CVQRadialDim&>(ReadOneDimension(b, doc));
    EXPECT_TRUE(dim.IsDiameter());
    EXPECT_NEAR(dim.m_geometry.m_radius, Units(5), 1);
    EXPECT_EQ(dim.GetShapePoint(0), (LongPoint{Units(40), Units(40)}));
}

// Which texts a dimension's text takes: the format's label when it is shown
// (a linear dimension's only when not empty), else the record's texts (a
// linear dimension's only when its value is not empty).
TEST_F(VQ60FileTest, GeneratedDimensionTexts)
{
    struct Case {
        std::uint32_t type;
        bool labelShown;
        const char* value;
        const char* label;
        const char* shown;
    };
    const Case cases[] = {
        {81, false, "", "", ""},
        {81, false, "7.5", "", "7.5"},
        {81, true, "7.5", "Achse", "Achse"},
        {81, true, "7.5", "", "7.5"},
        {85, true, "7.5", "", ""},
        {85, false, "", "R", ""},
        {85, false, "R 4", "", "R 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.value + "/" + c.label);
        BuiltFile b;
        LineDimRecord(b.block, c.type, 1, 0, c.labelShown, c.value, c.label, Points13({}));
        CSolvaneDoc doc;
        const CVQAssocDim& dim = ReadOneDimension(b, doc);
        EXPECT_EQ(dim.GetDimStr()->m_value, c.shown);
    }
}

// An angular record's eleven points go to the dimension's points in their
// order, its text at the fifth.
TEST_F(VQ60FileTest, GeneratedAngularDimensionRecord)
{
    BuiltFile b;
    Head(b.block, 88, 1, 0, 0);
    Fill(b.block);
    b.block.u16(2).u32(0).u32(12).f64(90);
    b.block.u16(0).u8(1).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0).u16(0).u16(0).u16(0).f64(0).f64(0).u64(0).u64(0);
    b.block.zeros(80).zeros(64).str("90\xB0").str("").str("").u64(0).u32(0).str("");
    for (int i = 0; i < 11; ++i)
        b.block.ddb(7.0 * i, 3.0 * i);
    b.block.f64(10).f64(0).f64(90).u16(4).f64(0).f64(0).u16(0).f64(0).u64(0);
    EmptyTrailer(b.block);
    CSolvaneDoc doc;
    const CVQAssocDim& dim = ReadOneDimension(b, doc);
    ASSERT_NE(dynamic_cast<const CVQAngularDim*>(&dim), nullptr);
    const int order[] = {0, 1, 3, 4, 2, 5, 12, 8, 9, 10, 11};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(dim.GetShapePoint(order[i]), (LongPoint{Units(3.0 * i), Units(7.0 * i)})) << i;
    EXPECT_EQ(dim.GetDimStr()->m_value, "90\xB0");
}


// ---- what reading keeps and what it refuses

// A turned ellipse comes back with the corners it had, turned the way the
// program turns objects (not mirrored), and keeps them through saves.
TEST_F(VQ60FileTest, ATurnedEllipseKeepsItsCorners)
{
    TurnedEllipse::ExpectKeptThroughSaves<Bytes>([](CSolvaneDoc& doc) { return WriteToBytes(doc); },
                                                 [](CSolvaneDoc& doc, const Bytes& bytes) {
                                                     FileProblem problem;
                                                     return ReadBytes(doc, bytes, problem);
                                                 });
}

// A pattern table that does not read is damage: the drawing's own patterns
// are not put aside for the factory ones without a word.
TEST_F(VQ60FileTest, ADamagedPatternTableIsRefused)
{
    CSolvaneDoc original;
    NewDrawing(original);
    auto* rectangle = WithPoints(new CVQRectangle(0), {P(0, 0), P(6, 0), P(6, 3), P(0, 3)});
    Dib pattern = Dib::Create(8, 8, 32);
    for (std::size_t b = 0; b < pattern.bits.size(); b += 4)
        pattern.bits[b] = BYTE(b);
    FillModel fill;
    fill.m_kind = kPaintBitmap;
    fill.m_value = std::int32_t(BitmapTable::Add(pattern));
    rectangle->SetFillModel(fill);
    rectangle->UpdateExtents();
    original.GetLayer(0)->m_shapes.Add(rectangle);
    const Bytes whole = WriteToBytes(original);
    const std::uint32_t table = SectionOffset(whole, 960);
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"no elements", [&](Bytes& b) { std::fill_n(b.begin() + table, 8, 0); }},
        {"more elements than it holds", [&](Bytes& b) { b[table + 6] = 0x7F; }},
        {"a marker of another length", [&](Bytes& b) { b[table + 8 + 7] = 32; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = whole;
        c.damage(bytes);
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        EXPECT_FALSE(ReadBytes(doc, bytes, problem));
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::Damaged);
        EXPECT_EQ(problem.m_offset, std::optional<ULONGLONG>(table));
        EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 0);
    }
}

// A section moved far past the rest of the drawing, with nothing between:
// moved a few kilobytes on, the drawing reads; moved a gigabyte on, it is
// refused with little more than its tables read.
TEST_F(VQ60FileTest, ASectionMovedFarAwayIsRefusedUnread)
{
    CSolvaneDoc original;
    NewDrawing(original);
    original.GetLayer(0)->m_shapes.Add(new CVQLineShape(P(0, 0), P(10, 5), 0));
    const Bytes whole = WriteToBytes(original);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("moved.vq60");
    // The layer table, then the layer block, moved to the end.
    for (const int slot : {968, -1}) {
        for (const qint64 gap : {qint64(4096), qint64(1) << 30}) {
            SCOPED_TRACE(std::to_string(slot) + " moved on by " + std::to_string(gap));
            Bytes head = whole;
            std::size_t at = 0;
            std::size_t length = 0;
            std::size_t field = 0;   // the offset that places the part
            if (slot > 0) {
                at = SectionOffset(whole, slot);
                length = SectionOffset(whole, slot + 4);
                field = std::size_t(slot);
            } else {
                // The first layer's entry, after the table's count: its
                // record count, then its block's offset and length, 8 bytes
                // each (the low words hold them here).
                const std::size_t layers = SectionOffset(whole, 968);
                field = layers + 4 + 8 + 4;
                at = SectionOffset(whole, field);
                length = SectionOffset(whole, field + 8);
            }
            ASSERT_GT(length, 0u);
            ASSERT_LE(at + length, whole.size());
            const qint64 moved = qint64(whole.size()) + gap;
            for (int i = 0; i < 4; ++i)
                head[field + std::size_t(i)] = BYTE(std::uint64_t(moved) >> (24 - 8 * i));
            const QByteArray headBytes(reinterpret_cast<const char*>(head.data()), qsizetype(head.size()));
            const QByteArray part(reinterpret_cast<const char*>(whole.data() + at), qsizetype(length));
            sparsetest::WriteSparse(path, moved + qint64(length), {{0, headBytes}, {moved, part}});
            CSolvaneDoc doc;
            NewDrawing(doc);
            FileProblem problem;
            const std::uint64_t before = sparsetest::BytesReadSoFar();
            const bool opened = ReadVQ60File(doc, path, problem);
            const std::uint64_t readBytes = sparsetest::BytesReadSoFar() - before;
            if (gap < (qint64(1) << 20)) {
                ASSERT_TRUE(opened) << int(problem.m_cause);
                EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
                continue;
            }
            EXPECT_FALSE(opened);
            EXPECT_EQ(problem.m_cause, FileProblem::Cause::Damaged);
            ASSERT_TRUE(problem.m_offset.has_value());
            EXPECT_LE(*problem.m_offset, whole.size());
            EXPECT_LT(readBytes, std::uint64_t(1) << 20);
        }
    }
}

// What the reader never parses is never read: a directory slot it has no
// use for, or a page format that claims far more than its text, may claim a
// gigabyte at the file's end, and the drawing still opens (its paper from
// the text) with little more than its tables read. A page format that
// claims past the end of the file is damage at its slot.
TEST_F(VQ60FileTest, WhatTheReaderNeverParsesIsNotRead)
{
    CSolvaneDoc original;
    NewDrawing(original);
    original.GetLayer(0)->m_shapes.Add(new CVQLineShape(P(0, 0), P(10, 5), 0));
    CPrinterSettings printer = original.PrinterSettings();
    printer.SetPaperSize(9);   // A4
    printer.SetScale(50);
    printer.SetOrientation(2);
    original.SetPrinterSettings(printer);
    const Bytes whole = WriteToBytes(original);
    ASSERT_GT(SectionOffset(whole, 1040 + 4), 0u) << "the drawing has a page format";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("claims.vq60");
    constexpr std::uint32_t kGigabyte = 1u << 30;
    struct Case {
        const char* what;
        int slot;
        bool pastTheEnd;   // the claim reaches past the file's end
    };
    const Case cases[] = {
        {"the dash slot", 1016, false},
        {"an unnamed slot", 1024, false},
        {"the layers-info slot", 1080, false},
        {"the page format", 1040, false},
        {"the page format past the end", 1040, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes head = whole;
        const auto put = [&](std::size_t at, std::uint32_t value) {
            for (int i = 0; i < 4; ++i)
                head[at + std::size_t(i)] = BYTE(value >> (24 - 8 * i));
        };
        // A reserved slot claims a gigabyte after the drawing; the page
        // format keeps its place and claims a gigabyte from there.
        const std::uint32_t offset = c.slot == 1040 ? SectionOffset(whole, 1040) : std::uint32_t(whole.size());
        put(std::size_t(c.slot), offset);
        put(std::size_t(c.slot) + 4, kGigabyte);
        const qint64 size = qint64(offset) + kGigabyte - (c.pastTheEnd ? 1 : 0);
        const qint64 fileSize = std::max<qint64>(size, qint64(whole.size()));
        sparsetest::WriteSparse(
            path, fileSize, {{0, QByteArray(reinterpret_cast<const char*>(head.data()), qsizetype(head.size()))}});
        CSolvaneDoc doc;
        NewDrawing(doc);
        CPrinterSettings printer = doc.PrinterSettings();
        printer.SetPaperSize(1);
        doc.SetPrinterSettings(printer);
        FileProblem problem;
        const std::uint64_t before = sparsetest::BytesReadSoFar();
        const bool opened = ReadVQ60File(doc, path, problem);
        const std::uint64_t readBytes = sparsetest::BytesReadSoFar() - before;
        EXPECT_LT(readBytes, std::uint64_t(1) << 20);
        if (c.pastTheEnd) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(problem.m_cause, FileProblem::Cause::Damaged);
            EXPECT_EQ(problem.m_offset, std::optional<ULONGLONG>(1040));
            continue;
        }
        ASSERT_TRUE(opened) << int(problem.m_cause);
        ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
        EXPECT_EQ(doc.GetLayer(0)->m_shapes[0]->GetShapePoint(1), P(10, 5));
        EXPECT_EQ(doc.PrinterSettings().GetPaperSize(), 9);
        EXPECT_EQ(doc.PrinterSettings().GetScale(), 50);
        EXPECT_EQ(doc.PrinterSettings().GetOrientation(), 2);
    }
}

// Every setting the .vq60 header, layer table and page format hold comes
// back from the file, each at a value other than a new drawing's (the
// format has no custom ratio: the table's scale 1:50; nor Hide Text). The
// previous zoom is a zoom out, whose code is negative.
TEST_F(VQ60FileTest, EveryDrawingSettingComesBack)
{
    const std::set<std::string> settings = {"units", "length precision", "angle precision", "angle format",
        "default scale", "origin", "pen", "fill", "parallel lines", "dimension standard", "dimension formats",
        "hide grid lines", "rulers shown", "standard rulers", "snap to object", "hide page breaks",
        "page order", "registration marks", "last page first", "zoom", "previous zoom", "pages", "orientation",
        "field names", "layers", "active layer"};
    CSolvaneDoc factory;
    NewDrawing(factory);
    CSolvaneDoc original;
    NewDrawing(original);
    drawingsettings::SetSettings(original, settings);
    CSolvaneDoc read;
    RoundTrip(original, read);
    drawingsettings::ExpectSettingsKept(read, original, factory, settings);
}

// A drawing of several megabytes written to a file and opened from it: a
// first layer of more than a megabyte of records (the second layer's block
// lies past it), a picture of megabytes, every section placed past the
// part a reader takes in one piece. Every object and every pixel comes
// back, each line within the file unit's rounding.
TEST_F(VQ60FileTest, ALargeDrawingWithAPictureOpensWhole)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    largedrawing::Fill(doc);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("large.vq60");
    FileProblem problem;
    ASSERT_TRUE(WriteVQ60File(doc, path, problem)) << int(problem.m_cause);
    ASSERT_GT(QFileInfo(path).size(), qint64(10) << 20);
    CSolvaneDoc read;
    NewDrawing(read);
    ASSERT_TRUE(ReadVQ60File(read, path, problem)) << int(problem.m_cause) << " at " << problem.m_offset.value_or(0);
    largedrawing::ExpectSame(read, 1);
}


// An ellipse record's radii lie between nothing and more than any drawing
// is wide; a record whose radius, across or down, is past those (or no
// number) is damaged, the file refused and the document left as it was.
TEST_F(VQ60FileTest, AnEllipseOfRadiiNoDrawingHoldsIsRefused)
{
    CSolvaneDoc original;
    NewDrawing(original);
    auto* ellipse = WithPoints(new CVQEllipse(1), {P(0, 0), P(10, 0), P(10, 4), P(0, 4)});
    ellipse->UpdateExtents();
    original.GetLayer(0)->m_shapes.Add(ellipse);
    const Bytes whole = WriteToBytes(original);
    // The radii, 2 and 5 points in the file's unit at the layer's scale
    // (single precision), down first: the one pair of numbers of that ratio.
    std::size_t at = 0;
    int found = 0;
    const auto f32 = [](const Bytes& b, std::size_t i) {
        const std::uint32_t v = std::uint32_t(b[i]) << 24 | std::uint32_t(b[i + 1]) << 16
                                | std::uint32_t(b[i + 2]) << 8 | b[i + 3];
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    };
    for (std::size_t i = 1160; i + 8 <= whole.size(); ++i) {
        const float down = f32(whole, i);
        const float across = f32(whole, i + 4);
        if (down > 1 && across > 1 && std::abs(down / across - 0.4f) < 1e-6f) {
            at = i;
            ++found;
        }
    }
    ASSERT_EQ(found, 1);
    const auto put = [](Bytes& b, std::size_t i, float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        for (int k = 0; k < 4; ++k)
            b[i + std::size_t(k)] = std::uint8_t(v >> (24 - 8 * k));
    };
    const struct {
        const char* name;
        float across;
        float down;
        bool read = false;
    } cases[] = {
        // The place found is the radii's: others read, the ellipse as wide.
        {"other radii", 30, 12, true},
        {"a huge radius down", 10, 1e12f},
        {"a huge radius across", 1e12f, 10},
        {"a radius down of no number", 10, std::nanf("")},
        {"a negative radius down", 10, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = whole;
        put(damaged, at, c.down);
        put(damaged, at + 4, c.across);
        CSolvaneDoc read;
        NewDrawing(read);
        read.GetLayer(0)->m_name = "Kept";
        FileProblem problem;
        EXPECT_EQ(ReadBytes(read, damaged, problem), c.read);
        if (c.read) {
            ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
            const auto* back = dynamic_cast<const CVQEllipse*>(read.GetLayer(0)->m_shapes[0]);
            ASSERT_NE(back, nullptr);
            EXPECT_NEAR(double(back->GetRadii().x) / back->GetRadii().y, 30.0 / 12, 1e-3);
            continue;
        }
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::Damaged);
        ASSERT_EQ(read.GetLayerCount(), 1);
        EXPECT_EQ(read.GetLayer(0)->m_name, "Kept");
        EXPECT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 0);
    }
}

} // namespace
