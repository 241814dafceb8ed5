// Dimensions of every kind, a dimension line with its text, an area label,
// a compound outline and a text written as .vqd and read back: the same
// objects, the dimensions still linked to what they measure, and the same
// bytes when what was read is written again. The limits of the records'
// 16-bit lengths and counts refuse the save instead of writing it short.

#include "VqdTestFile.h"
#include "support/OffCircleOutline.h"

#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "document/Layer.h"
#include "model/ArcEdge.h"
#include "model/BezierEdge.h"
#include "model/Edge.h"
#include "model/LinkVertex.h"
#include "model/VQArea.h"
#include "model/VQCircle.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQRectangle.h"
#include "model/VQText.h"
#include "platform/DC.h"
#include "platform/Language.h"
#include "render/DocMapper.h"
#include "render/DrawContext.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <tuple>

using namespace vqdtest;

namespace {

// Takes whole drawing units and scales them by kOne, so the tests can give coordinates as small
// whole numbers.
LongPoint P(int x, int y)
{
    return LongPoint{x * kOne, y * kOne};
}

// Sets the interface language before each test, so that no test depends on the language another
// one left behind.
class VqdDimensionRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

// Lays a dimension out as a read leaves it: the text placed from the points
// as they stand, which keep their place.
void LayOut(CSolvaneDoc& doc, CVQAssocDim& dim, const CString& value, const CString& tolerance1,
            const CString& tolerance2)
{
    // The texts are laid out against a memory device context, so no window is needed.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CDocMapper mapper(&doc);
    CDrawContext context(&dc, &mapper, &doc.Tables());
    // SetTexts receives the dimension's own standard through the context, so this pointer has to
    // be set before the call.
    context.m_pDimStandard = &dim.m_standard;
    dim.GetDimStr()->SetTexts(context, value, tolerance1, tolerance2);
    dim.ApplyDimFormat(mapper);
    // The points are saved between the two ApplyDimFormat calls. The second call then works from
    // the points the first one left, and whatever it moves is put back below.
    std::vector<LongPoint> points;
    for (int i = 0; i < dim.GetNumShapePoints(); ++i)
        points.push_back(dim.GetShapePoint(i));
    dim.ApplyDimFormat(mapper);
    for (int i = 0; i < int(points.size()); ++i) {
        // Point 7 alone keeps what the second ApplyDimFormat gave it. A dimension with fewer than
        // eight points gets all of them back.
        if (i != 7)
            dim.SetShapePoint(i, points[std::size_t(i)]);
    }
    // This comes after the points are restored, because the extents have to belong to the final
    // points. ExpectSameShape compares both the extents and the datum code.
    dim.UpdateExtents();
    dim.SetDatumCode(CVQShape::kDatumCenter);
}

// Lays a label out as the program does when its text is set.
void LayOutLabel(CSolvaneDoc& doc, CVQDimStr& label, const CString& value)
{
    // Unlike LayOut, this sets no dimension standard and applies no format: a label stands by
    // itself and has no tolerances, so both are passed empty.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CDocMapper mapper(&doc);
    CDrawContext context(&dc, &mapper, &doc.Tables());
    label.SetTexts(context, value, CString(), CString());
}

// Brings a shape into the state the comparison expects, extents first and then the datum code,
// before it joins the layer. Dimensions that went through LayOut already have both and are added
// to m_shapes directly.
void Add(CLayer& layer, CVQShape* shape)
{
    shape->UpdateExtents();
    shape->SetDatumCode(CVQShape::kDatumCenter);
    layer.m_shapes.Add(shape);
}

// Holds the four shapes that the links name. The pointers are borrowed: the shapes themselves have
// been added to the document's layer.
struct Drawing {
    CVQLineShape* measuredLine = nullptr;
    CVQCircle* measuredCircle = nullptr;
    CVQLineDim* linear = nullptr;
    CVQRadialDim* diameter = nullptr;
};

// Puts twelve top-level shapes into layer 0. Their order matters, because the comparison pairs
// shapes by index and the links are compared by the position of the shape they name.
Drawing FillDrawing(CSolvaneDoc& doc)
{
    NewDrawing(doc);
    Drawing d;
    CLayer& layer = *doc.GetLayer(0);
    DimStandard standard;
    standard.Init(0);

    // A line and an aligned dimension of it whose format shows a label and
    // keeps a round-off, linked to the line's ends.
    d.measuredLine = new CVQLineShape(P(0, 30), P(20, 40), 0);
    // The line goes in before its dimension, which gives it position 0 and the dimension position
    // 1.
    Add(layer, d.measuredLine);
    DimFormat format;
    format.Init(DimFormat::kLinear, 0);
    format.m_showLabel = true;
    // The literal is split because a hex escape takes every hex digit that follows it: written in
    // one piece, the final e would become part of the escape.
    format.m_label = "Stra\xDF" "e";
    format.m_roundOff = 5;
    d.linear = new CVQLineDim(standard, format, 3, 9, CVQLineDim::kParallel, 0x1E0000);
    // Points 0 and 1 lie exactly on the line's ends, (0, 30) and (20, 40), so the dimension agrees
    // with the links made at the end of this function.
    d.linear->SetShapePoint(0, P(0, 30));
    d.linear->SetShapePoint(1, P(20, 40));
    d.linear->SetShapePoint(2, P(8, 44));
    LayOut(doc, *d.linear, CString(format.m_label), CString(), CString());
    layer.m_shapes.Add(d.linear);

    // A circle with a diameter dimension linked to the whole circle.
    d.measuredCircle = new CVQCircle(CVQCircle::kCentreRadius);
    // With the centre at (80, 30) and the second point at (85, 30) the radius is 5, which is the
    // radius handed to the dimension below and gives the 10 in its text.
    d.measuredCircle->SetShapePoint(0, P(80, 30));
    d.measuredCircle->SetShapePoint(1, P(85, 30));
    Add(layer, d.measuredCircle);
    DimFormat radial;
    radial.Init(DimFormat::kRadial, 0);
    radial.m_roundOff = 3;
    d.diameter = new CVQRadialDim(standard, radial, 2, 7, CVQRadialDim::kDiameter, P(80, 30), 5 * kOne, P(90, 36));
    // Here too the literal is split, since the digits 1 and 0 would otherwise be read as part of
    // the hex escape. This is the one dimension with tolerances, so it gives the tolerance
    // comparison something other than empty text.
    LayOut(doc, *d.diameter, CString("\xD8" "10"), CString("+0.1"), CString("-0.1"));
    layer.m_shapes.Add(d.diameter);

    // An angular dimension of the larger angle, and a centre mark whose
    // round-off sets bit 0 inside a group.
    DimFormat angularFormat;
    angularFormat.Init(DimFormat::kAngular, 0);
    auto* angular = new CVQAngularDim(standard, angularFormat, 6, 6, false);
    // Seen from (100, 30), the points (110, 30) and (100, 40) lie at a right angle. The larger
    // angle is therefore 360 - 90 = 270 degrees, the value given as text.
    angular->SetShapePoint(0, P(110, 30));
    angular->SetShapePoint(1, P(100, 40));
    angular->SetShapePoint(2, P(112, 38));
    // The corner of the angle is stored at index 12, apart from the first three points, so it has
    // to be set separately.
    angular->SetShapePoint(12, P(100, 30));
    LayOut(doc, *angular, CString("270\xB0"), CString(), CString());
    layer.m_shapes.Add(angular);
    DimFormat centred;
    centred.Init(DimFormat::kLinear, 0);
    centred.m_roundOff = 1;
    // The sizes 4 and 2 differ on purpose: if a read exchanged m_rx and m_ry, the comparison would
    // show it.
    auto* mark = new CVQCenterDim(standard, centred, P(60, 30), 4 * kOne, 2 * kOne);
    // The mark shows no text but is laid out all the same. LayOut works through its GetDimStr(),
    // and ExpectSameShape requires that object on both sides.
    LayOut(doc, *mark, CString(), CString(), CString());
    auto* group = new CVQGroupShape;
    // As a member of a group the mark is not a top-level shape of the layer, so it is compared
    // only through the recursion in ExpectSameShape.
    group->AddMember(mark);
    group->AddMember(new CVQLineShape(P(60, 20), P(70, 20), 0));
    group->GetMembers()[0]->UpdateExtents();
    group->GetMembers()[0]->SetDatumCode(CVQShape::kDatumCenter);
    Add(layer, group);

    // A dimension line above its text, and an area label in front of its
    // rectangle.
    auto* dimLine = new CVQDimLine(P(0, 20), P(10, 20), CVQDimLine::kAbove);
    dimLine->m_angleLock = 30;
    auto* dimText = new CVQDimStr(true, dimLine);
    // The text sits over the middle of the line, which runs from x = 0 to x = 10, and one unit
    // above it.
    dimText->SetShapePoint(0, P(5, 21));
    LayOutLabel(doc, *dimText, "10\xB0 \xD8");
    // The constructor gave the text its owner; this call gives the owner its text. Both directions
    // are needed, because ExpectSameShape goes from the label to its owner and back.
    dimLine->SetAttachedLabel(dimText);
    // The label precedes its owner in the layer, so a reader going through the shapes in order
    // meets the label first.
    Add(layer, dimText);
    Add(layer, dimLine);
    auto* owner = new CVQRectangle(CVQRectangle::kCornerDrawn);
    const LongPoint corners[] = {P(0, 0), P(4, 0), P(4, 4), P(0, 4)};
    for (int i = 0; i < 4; ++i)
        owner->SetShapePoint(i, corners[i]);
    auto* area = new CVQArea(true, owner);
    // The label is centred in the 4 by 4 rectangle, whose area of 16 is the value in its text.
    area->SetShapePoint(0, P(2, 2));
    LayOutLabel(doc, *area, "16 m\xB2");
    owner->SetAttachedLabel(area);
    Add(layer, area);
    Add(layer, owner);

    // A closed outline of a line, an arc, a Bezier curve and a line back.
    CEdgeList edges;
    // Each edge starts where the one before it ended, and the last returns to (0, 0), which closes
    // the outline. The arc fits exactly: (10, 0) and (10, 10) both lie 5 from its centre (10, 5).
    edges.push_back(std::make_unique<CEdge>(P(0, 0), P(10, 0)));
    edges.push_back(std::make_unique<CArcEdge>(P(10, 5), P(5, 5), P(10, 0), P(10, 10), CArcEdge::kAnticlockwise, 0));
    edges.push_back(std::make_unique<CBezierEdge>(P(10, 10), P(7, 14), P(3, 6), P(0, 10)));
    edges.push_back(std::make_unique<CEdge>(P(0, 10), P(0, 0)));
    Add(layer, new CVQMetaPolyShape(std::move(edges)));

    // A text of two runs, one of them Japanese.
    auto* text = new CVQText(CVQText::kFixedFrame);
    const LongPoint frame[] = {P(0, 50), P(40, 50), P(40, 70), P(0, 70)};
    for (int i = 0; i < 4; ++i)
        text->SetShapePoint(i, frame[i]);
    text->m_textParams.m_vJustify = TextParams::kJustifyBottom;
    text->m_textParams.m_hJustify = TextParams::kJustifyRight;
    text->m_textParams.m_lineSpacing = TextParams::kSpacingDouble;
    CStyledTextStyle plain;
    // Starts from the default font, so that the font fields not set here have defined values too.
    plain.m_font = TextParams().m_font;
    std::strcpy(plain.m_font.lfFaceName, "Arial");
    plain.m_font.lfCharSet = 0;
    plain.m_font.lfHeight = -16;
    plain.m_color = RGB(200, 0, 0);
    // The second run differs from the first in face, character set, height and colour. A run
    // boundary read back one character off would therefore show in the style check for each
    // character.
    CStyledTextStyle japanese = plain;
    std::strcpy(japanese.m_font.lfFaceName, "MS PGothic");
    japanese.m_font.lfCharSet = 128;
    japanese.m_font.lfHeight = -32;
    japanese.m_font.lfWeight = 700;
    japanese.m_color = RGB(0, 0, 255);
    // The newline belongs to the first run. No split is needed after this escape, because s is not
    // a hex digit.
    for (const char c : std::string("T\xE9st\n"))
        text->GetBody().AppendChar(c, plain);
    // These are double-byte characters, appended one byte at a time. Both bytes of a character get
    // the same style, so no run boundary falls inside one.
    for (const char c : std::string("\x93\xfa\x96\x7b"))
        text->GetBody().AppendChar(c, japanese);
    Add(layer, text);

    // The linear dimension follows the line's two ends; the diameter the
    // whole circle.
    layer.m_links.AddTail(new CLinkVertex(-1, d.linear, 0));
    layer.m_links.AddTail(new CLinkVertex(-1, d.measuredLine, 0));
    layer.m_links.AddTail(new CLinkVertex(-1, d.measuredLine, 1));
    layer.m_links.AddTail(new CLinkVertex(2, d.measuredCircle, -3));
    layer.m_links.AddTail(new CLinkVertex(2, d.diameter, -3));
    // Matches the highest key used in the list above.
    layer.m_lastLinkKey = 2;
    return d;
}

// Compares a written shape x with its counterpart y. An ASSERT leaves only this call, so the
// caller goes on with the next shape. The blocks below are not alternatives: a shape goes through
// each one whose type it has, and an area label is checked as a CVQDimStr.
void ExpectSameShape(const CVQShape& x, const CVQShape& y)
{
    SCOPED_TRACE(x.GetRuntimeClass()->m_lpszClassName);
    // The casts of y to a reference further down rely on this check, as they would throw if the
    // classes differed.
    ASSERT_EQ(x.GetRuntimeClass(), y.GetRuntimeClass());
    // The loop indexes y with the count of x, so the counts have to agree first.
    ASSERT_EQ(x.GetNumShapePoints(), y.GetNumShapePoints());
    for (int k = 0; k < x.GetNumShapePoints(); ++k)
        EXPECT_EQ(x.GetShapePoint(k), y.GetShapePoint(k)) << "point " << k;
    EXPECT_EQ(x.GetPenModel().m_widthCode, y.GetPenModel().m_widthCode);
    EXPECT_EQ(x.m_datumCode, y.m_datumCode);
    EXPECT_EQ(x.GetExtents(), y.GetExtents());
    if (const auto* dim = dynamic_cast<const CVQAssocDim*>(&x)) {
        const auto& again = dynamic_cast<const CVQAssocDim&>(y);
        EXPECT_EQ(dim->m_startMark, again.m_startMark);
        EXPECT_EQ(dim->m_endMark, again.m_endMark);
        EXPECT_EQ(dim->m_format.m_roundOff, again.m_format.m_roundOff);
        EXPECT_EQ(dim->m_format.m_showLabel, again.m_format.m_showLabel);
        EXPECT_EQ(dim->m_format.m_label, again.m_format.m_label);
        // The leader length may differ by one 65536th after passing through the file; the other
        // values here have to match exactly.
        EXPECT_NEAR(dim->m_standard.m_leaderLength, again.m_standard.m_leaderLength, 1.0 / 65536);
        ASSERT_TRUE(dim->GetDimStr() && again.GetDimStr());
        EXPECT_EQ(dim->GetDimStr()->m_value, again.GetDimStr()->m_value);
        EXPECT_EQ(dim->GetDimStr()->m_tolerance1, again.GetDimStr()->m_tolerance1);
        EXPECT_EQ(dim->GetDimStr()->m_font.lfHeight, again.GetDimStr()->m_font.lfHeight);
        EXPECT_STREQ(dim->GetDimStr()->m_font.lfFaceName, again.GetDimStr()->m_font.lfFaceName);
        if (const auto* linear = dynamic_cast<const CVQLineDim*>(&x)) {
            EXPECT_EQ(linear->m_kind, dynamic_cast<const CVQLineDim&>(y).m_kind);
            EXPECT_EQ(linear->m_angle, dynamic_cast<const CVQLineDim&>(y).m_angle);
        }
        if (const auto* radial = dynamic_cast<const CVQRadialDim*>(&x)) {
            EXPECT_EQ(radial->m_kind, dynamic_cast<const CVQRadialDim&>(y).m_kind);
        }
        if (const auto* angular = dynamic_cast<const CVQAngularDim*>(&x)) {
            EXPECT_EQ(angular->m_smallAngle, dynamic_cast<const CVQAngularDim&>(y).m_smallAngle);
        }
        if (const auto* mark = dynamic_cast<const CVQCenterDim*>(&x)) {
            EXPECT_EQ(mark->m_rx, dynamic_cast<const CVQCenterDim&>(y).m_rx);
            EXPECT_EQ(mark->m_ry, dynamic_cast<const CVQCenterDim&>(y).m_ry);
        }
    }
    // Members are compared pairwise in their stored order. This is how the centre mark in the
    // group reaches the dimension checks above, including its round-off of 1.
    if (const auto* group = dynamic_cast<const CVQGroupShape*>(&x)) {
        const auto& again = dynamic_cast<const CVQGroupShape&>(y);
        ASSERT_EQ(group->GetMembers().size(), again.GetMembers().size());
        for (std::size_t k = 0; k < group->GetMembers().size(); ++k)
            ExpectSameShape(*group->GetMembers()[k], *again.GetMembers()[k]);
    }
    if (const auto* line = dynamic_cast<const CVQDimLine*>(&x)) {
        const auto& again = dynamic_cast<const CVQDimLine&>(y);
        EXPECT_EQ(line->m_textStyle, again.m_textStyle);
        EXPECT_EQ(line->m_angleLock, again.m_angleLock);
        ASSERT_NE(again.GetAttachedLabel(), nullptr);
        EXPECT_EQ(again.GetAttachedLabel()->m_value, line->GetAttachedLabel()->m_value);
    }
    if (const auto* label = dynamic_cast<const CVQDimStr*>(&x)) {
        const auto& again = dynamic_cast<const CVQDimStr&>(y);
        EXPECT_EQ(label->m_value, again.m_value);
        EXPECT_EQ(label->m_attached, again.m_attached);
        ASSERT_NE(again.m_pOwner, nullptr);
        // Compares addresses, not contents: the owner has to hold this very label, not an equal
        // copy of it.
        EXPECT_EQ(again.m_pOwner->GetAttachedLabel(), &again);
        EXPECT_EQ(label->m_pOwner->GetRuntimeClass(), again.m_pOwner->GetRuntimeClass());
    }
    if (const auto* outline = dynamic_cast<const CVQMetaPolyShape*>(&x)) {
        const auto& again = dynamic_cast<const CVQMetaPolyShape&>(y);
        ASSERT_EQ(outline->Edges().size(), again.Edges().size());
        for (std::size_t k = 0; k < outline->Edges().size(); ++k)
            EXPECT_TRUE(outline->Edges()[k]->IsEqual(*again.Edges()[k])) << "edge " << k;
        EXPECT_EQ(x.IsClosed(), y.IsClosed());
    }
    if (const auto* text = dynamic_cast<const CVQText*>(&x)) {
        const auto& again = dynamic_cast<const CVQText&>(y);
        EXPECT_EQ(text->GetMode(), again.GetMode());
        EXPECT_EQ(text->m_textParams.m_vJustify, again.m_textParams.m_vJustify);
        EXPECT_EQ(text->m_textParams.m_hJustify, again.m_textParams.m_hJustify);
        EXPECT_EQ(text->m_textParams.m_lineSpacing, again.m_textParams.m_lineSpacing);
        EXPECT_EQ(text->GetBody().Chars(), again.GetBody().Chars());
        // Styles are looked up character by character, so the test does not depend on how the body
        // divides its text into runs.
        for (int i = 0; i < text->GetBody().GetLength(); ++i) {
            CStyledTextStyle a, b;
            text->GetBody().GetStyleAt(i, a);
            again.GetBody().GetStyleAt(i, b);
            EXPECT_EQ(a.m_color, b.m_color) << i;
            EXPECT_EQ(a.m_font.lfHeight, b.m_font.lfHeight) << i;
            EXPECT_EQ(a.m_font.lfWeight, b.m_font.lfWeight) << i;
            EXPECT_EQ(a.m_font.lfCharSet, b.m_font.lfCharSet) << i;
            EXPECT_STREQ(a.m_font.lfFaceName, b.m_font.lfFaceName) << i;
        }
    }
}

TEST_F(VqdDimensionRoundTripTest, EveryKindComesBackLinkedAndWritesTheSameBytes)
{
    CSolvaneDoc original;
    FillDrawing(original);
    const Bytes first = WriteToBytes(original);

    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    // A failed read reports its cause and offset; an offset that was not set is shown as 0.
    ASSERT_TRUE(ReadBytes(read, first, problem)) << int(problem.m_cause) << " at " << problem.m_offset.value_or(0);
    const CLayer& a = *original.GetLayer(0);
    const CLayer& b = *read.GetLayer(0);
    // The sizes must agree before the loop below uses the same index in both layers.
    ASSERT_EQ(a.m_shapes.GetSize(), b.m_shapes.GetSize());
    for (int i = 0; i < a.m_shapes.GetSize(); ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        ExpectSameShape(*a.m_shapes[i], *b.m_shapes[i]);
    }

    // The links: the dimension group of three under one key, the whole
    // circle and its diameter under another, each naming the objects that
    // stand where the originals stood.
    const auto position = [](const CLayer& layer, const CVQShape* shape) {
        for (int i = 0; i < layer.m_shapes.GetSize(); ++i) {
            if (layer.m_shapes[i] == shape)
                return i;
        }
        return -1;
    };
    // Keys are reduced to their sign, so a read may number them differently; with one key of each
    // sign the two groups stay distinct. The line and its dimension give (-1, 1, 0), (-1, 0, 0)
    // and (-1, 0, 1), the circle and its diameter (1, 2, -3) and (1, 3, -3).
    std::vector<std::tuple<std::int32_t, int, int>> before, after;
    for (const CLinkVertex* link : a.m_links)
        before.emplace_back(link->m_key < 0 ? -1 : 1, position(a, link->m_pShape), link->m_vertex);
    for (const CLinkVertex* link : b.m_links)
        after.emplace_back(link->m_key < 0 ? -1 : 1, position(b, link->m_pShape), link->m_vertex);
    // Both lists are sorted, so the order of the links in the layer does not count.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);

    // Writing the read document again also covers written data that ExpectSameShape does not look
    // at.
    ExpectSameBytes(WriteToBytes(read), first);
}

// 60 + 4 m bytes: an outline of 16368 edges fits the 16-bit length, one of
// 16369 does not, and such a drawing is refused with the cause. A text of
// more characters than its 16-bit count is refused too.
TEST_F(VqdDimensionRoundTripTest, RecordLimitsRefuseTheSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("outline.vqd");
    // Both sides of the limit are tried: 60 + 4 * 16368 = 65532 still fits into 16 bits, while 60
    // + 4 * 16369 = 65536 is one more than the largest value, 65535.
    for (const int m : {16368, 16369}) {
        SCOPED_TRACE(m);
        CSolvaneDoc doc;
        NewDrawing(doc);
        CEdgeList edges;
        // The edges form one straight chain, each beginning at the end of the one before.
        for (int i = 0; i < m; ++i)
            edges.push_back(std::make_unique<CEdge>(P(i, 0), P(i + 1, 0)));
        auto* outline = new CVQMetaPolyShape(std::move(edges));
        outline->UpdateExtents();
        doc.GetLayer(0)->m_shapes.Add(outline);
        FileProblem problem;
        const bool written = WriteVQDFile(doc, path, problem);
        if (m == 16368) {
            ASSERT_TRUE(written);
            CSolvaneDoc read;
            NewDrawing(read);
            ASSERT_TRUE(ReadVQDFile(read, path, false, problem));
            ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
            EXPECT_EQ(static_cast<const CVQMetaPolyShape*>(read.GetLayer(0)->m_shapes[0])->Edges().size(),
                      std::size_t(m));
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(problem.m_cause, FileProblem::Cause::ContentNotWritable);
            // The message has to name the length that did not fit, 65536 bytes for 16369 edges.
            EXPECT_NE(problem.m_kind.find("65536"), std::string::npos) << problem.m_kind;
        }
    }
    // 65535 is the largest count 16 bits can hold, so one more character must turn the save into a
    // refusal.
    for (const int n : {65535, 65536}) {
        SCOPED_TRACE(n);
        CSolvaneDoc doc;
        NewDrawing(doc);
        auto* text = new CVQText(CVQText::kAutoResize);
        CStyledTextStyle style;
        style.m_font = TextParams().m_font;
        for (int i = 0; i < n; ++i)
            text->GetBody().AppendChar(char('a' + i % 26), style);
        doc.GetLayer(0)->m_shapes.Add(text);
        FileProblem problem;
        const bool written = WriteVQDFile(doc, dir.filePath("text.vqd"), problem);
        EXPECT_EQ(written, n == 65535);
        if (!written) {
            EXPECT_EQ(problem.m_cause, FileProblem::Cause::ContentNotWritable);
        }
    }
}

// An outline headed by an arc whose far end lies off its circle runs from
// that end again after a read, a closed one the same way round, and a
// second save gives the same bytes, whichever way the arc turns.
TEST_F(VqdDimensionRoundTripTest, OutlineStartingWithAnOffCircleArcKeepsItsStartAndWay)
{
    // The shared check is given the writer and the reader as functions, with Bytes as the type
    // passed between them. The reader hands on only success or failure; its FileProblem stays
    // local.
    OffCircleOutline::ExpectKeptThroughSaves<Bytes>([](CSolvaneDoc& doc) { return WriteToBytes(doc); },
                                                    [](CSolvaneDoc& doc, const Bytes& bytes) {
                                                        FileProblem problem;
                                                        return ReadBytes(doc, bytes, problem);
                                                    },
                                                    true);
}

// An empty text writes no record, and its links are left out.
// The head's bits of a pen's style 6 and 7 hold a text's vertical
// alignment: whatever a text's pen says, it comes back aligned as it was.
TEST_F(VqdDimensionRoundTripTest, ATextsPenStyleIsNoAlignment)
{
    // Each case pairs the two top bits of the pen flags with an alignment they must not disturb.
    // Top alignment is tried with all three non-zero bit patterns.
    const struct {
        BYTE penStyle;
        std::int16_t vJustify;
    } cases[] = {{0x80, TextParams::kJustifyTop},    {0xC0, TextParams::kJustifyTop},
                 {0x40, TextParams::kJustifyTop},    {0x80, TextParams::kJustifyMiddle},
                 {0x40, TextParams::kJustifyBottom}, {0xC0, TextParams::kJustifyMiddle}};
    CSolvaneDoc doc;
    NewDrawing(doc);
    CStyledTextStyle plain;
    plain.m_font = TextParams().m_font;
    std::strcpy(plain.m_font.lfFaceName, "Arial");
    plain.m_font.lfCharSet = 0;
    plain.m_font.lfHeight = -16;
    int n = 0;
    for (const auto& c : cases) {
        auto* text = new CVQText(CVQText::kFixedFrame);
        // Each frame is 20 high and starts 30 above the previous one, so they do not overlap: the
        // second runs from y = 30 to y = 50.
        const LongPoint frame[] = {P(0, 30 * n), P(40, 30 * n), P(40, 30 * n + 20), P(0, 30 * n + 20)};
        for (int i = 0; i < 4; ++i)
            text->SetShapePoint(i, frame[i]);
        text->m_textParams.m_vJustify = c.vJustify;
        for (const char ch : std::string("Plan"))
            text->GetBody().AppendChar(ch, plain);
        PenModel pen = text->GetPenModel();
        // The mask 0x3F keeps the lower six bits and the case supplies the upper two; flags of
        // 0x05 with 0xC0 would become 0xC5. The change is made to a copy, which CopyPenModelFrom
        // then puts into the text.
        pen.m_flags = BYTE((pen.m_flags & 0x3F) | c.penStyle);
        text->CopyPenModelFrom(pen);
        text->UpdateExtents();
        doc.GetLayer(0)->m_shapes.Add(text);
        ++n;
    }
    const Bytes file = WriteToBytes(doc);
    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, file, problem));
    ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), int(std::size(cases)));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto* text = dynamic_cast<const CVQText*>(read.GetLayer(0)->m_shapes[int(k)]);
        ASSERT_NE(text, nullptr) << k;
        // Shapes come back in the order they were added, so index k belongs to case k.
        EXPECT_EQ(text->GetTextParams().m_vJustify, cases[k].vJustify) << k;
    }
}

// The empty text is added before the line, so leaving it out moves the line from index 1 to index
// 0. Both links share key 1 and one of them names the text, so the writer has to deal with a link
// to a shape that has no record.
TEST_F(VqdDimensionRoundTripTest, EmptyTextWritesNothing)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    auto* text = new CVQText(CVQText::kAutoResize);
    auto* line = new CVQLineShape(P(0, 0), P(1, 1), 0);
    doc.GetLayer(0)->m_shapes.Add(text);
    doc.GetLayer(0)->m_shapes.Add(line);
    doc.GetLayer(0)->m_links.AddTail(new CLinkVertex(1, text, 0));
    doc.GetLayer(0)->m_links.AddTail(new CLinkVertex(1, line, 0));
    const Bytes file = WriteToBytes(doc);
    // The count is taken from the written bytes, before any read, so a reader that drops empty
    // texts could not hide one that was written.
    EXPECT_EQ(Layers(file).at(0).count, 1u);
    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, file, problem));
    ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
    EXPECT_TRUE(read.GetLayer(0)->m_shapes[0]->IsKindOf(RUNTIME_CLASS(CVQLineShape)));
}

} // namespace
