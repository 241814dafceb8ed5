// Reading a .vq60 drawing. The whole file is taken apart first (header,
// sections, every layer's objects) into a drawing held aside; only a file
// that was read whole is put into the document, so a damaged file leaves
// the document as it was.

#include "formats/vq60/VQ60File.h"

#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "dims/VQAngularDim.h"
#include "model/VQArea.h"
#include "dims/VQCenterDim.h"
#include "render/DocMapper.h"
#include "dims/VQDimLine.h"
#include "model/VQDimStr.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "formats/classic/ClassicDimensionRecords.h"
#include "formats/classic/ClassicLabelLayout.h"
#include "render/DrawContext.h"
#include "platform/DC.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "formats/vq60/DimensionRecords.h"
#include "formats/vq60/DocumentRecords.h"
#include "formats/vq60/LineRecords.h"
#include "formats/vq60/PageFormatPlist.h"
#include "formats/vq60/RecordFactory.h"
#include "formats/vq60/RectangleRecords.h"
#include "formats/vq60/ReportRecords.h"
#include "formats/vq60/TextRecords.h"
#include "formats/vq60/VQ60Archive.h"
#include "formats/vq60/VQ60Conversions.h"
#include "formats/vq60/VQ60Header.h"
#include "formats/vq60/VQ60PatternTable.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQText.h"
#include "platform/BitmapTable.h"
#include "platform/DibSection.h"
#include "platform/File.h"
#include "platform/WholeFile.h"
#include "document/VQReport.h"


#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

using namespace formatVQ60;

namespace {

using ShapePtr = std::unique_ptr<CVQShape>;

// The grid choices a layer can name.
constexpr int kMaxGridIndex = 10;
// The memory the bitmap objects of one file may take between them: many
// objects can name one item, and each holds a copy of its own.
constexpr std::uint64_t kMaxBitmapBytes = std::uint64_t(256) << 20;

// One item of the bitmap table, decoded.
struct BitmapItem {
    Dib dib;
    std::int16_t top = 0;
    std::int16_t left = 0;
};

// A label whose texts are laid out once the document holds the drawing.
struct PendingText {
    CVQDimStr* label = nullptr;
    CString value;
};

// Where reading stood: the start of the record, entry or section being
// read, the byte a refusal names when the fault was found in what was read
// rather than by reading past an end.
struct ReadPlace {
    const std::uint8_t* at = nullptr;
};

struct StagedLayer {
    LayerStruct record;
    const std::uint8_t* recordAt = nullptr;   // where the record lies
    std::vector<ShapePtr> shapes;   // front (index 0) to back
    std::vector<PendingText> texts;
    std::vector<CVQCenterDim*> marks;
    // Linear, radial and angular dimensions, laid out with their texts once
    // the drawing is in its document.
    std::vector<NativeLayerState::PendingDimension> dimensions;
    // The layer's groups, inner ones first: their extents follow their
    // members' once the dimensions among them are laid out.
    std::vector<CVQGroupShape*> groups;
};

struct StagedDrawing {
    VQ60Header header;
    std::optional<PageFormatValues> pageFormat;
    std::vector<PALETTEENTRY> palette;
    std::optional<VQ60PatternTable> patterns;
    std::vector<std::unique_ptr<CVQReport>> reports;
    std::vector<StagedLayer> layers;
    std::optional<std::array<CString, 4>> fieldNames;
};

LongPoint ToPoint(const PhPoint3& p)
{
    return LongPoint{FixedFromUnits(p.x), FixedFromUnits(p.y)};
}

LongPoint ToPoint(const DDBPoint& p)
{
    return ToPoint(p.pt);
}

const DDBPoint& At(const std::vector<DDBPoint>& points, std::size_t i)
{
    if (i >= points.size())
        throw VQ60Error();
    return points[i];
}

// ---- bitmaps

// A picture of the given size may be held at all.
void CheckSize(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide || width * height > kMaxDibPixels)
        throw VQ60Error();
}

BitmapItem DecodeBitmapItem(VQ60Stream& s, std::uint8_t kind)
{
    BitmapItem item;
    const std::uint32_t pixelBytes = s.ReadLong();
    const std::uint32_t rowBytes = s.ReadShort() & 0x3FFF;
    const std::int16_t top = std::int16_t(s.ReadShort());
    const std::int16_t left = std::int16_t(s.ReadShort());
    const std::int16_t bottom = std::int16_t(s.ReadShort());
    const std::int16_t right = std::int16_t(s.ReadShort());
    item.top = top;
    item.left = left;
    const std::int64_t width = std::int64_t(right) - left;
    const std::int64_t height = std::int64_t(bottom) - top;
    CheckSize(width, height);
    std::uint32_t pixelSize = 1;
    std::uint32_t tableBytes = 0;
    if (kind != 0) {
        s.ReadShort();   // version
        s.ReadShort();   // pack type
        s.ReadLong();    // pack size
        s.ReadLong();    // resolutions
        s.ReadLong();
        s.ReadShort();   // pixel type
        pixelSize = s.ReadShort();
        s.ReadShort();   // components
        s.ReadShort();   // component size
        s.ReadLong();    // plane bytes
        tableBytes = s.ReadLong();
        s.ReadLong();    // reserved
    }
    if (pixelSize != 1 && pixelSize != 8 && pixelSize != 16 && pixelSize != 32)
        throw VQ60Error();
    // Every pixel has its bits in the file, so the picture is no larger
    // than the file allows.
    const std::uint64_t needRow = (std::uint64_t(width) * pixelSize + 7) / 8;
    if (rowBytes < needRow || std::uint64_t(rowBytes) * std::uint64_t(height) > pixelBytes
        || pixelBytes > s.Remaining())
        throw VQ60Error();
    const std::uint8_t* pixels = s.m_cur;
    s.Skip(pixelBytes);
    std::vector<COLORREF> table;
    if (pixelSize <= 8 && kind != 0) {
        if (tableBytes > s.Remaining())
            throw VQ60Error();
        VQ60Stream t;
        t.SetRange(s.m_cur, tableBytes);
        s.Skip(tableBytes);
        if (tableBytes >= 8) {
            t.Skip(8);
            while (t.Remaining() >= 8 && table.size() < 256) {
                t.ReadShort();
                const std::uint16_t r = t.ReadShort(), g = t.ReadShort(), b = t.ReadShort();
                table.push_back(RGB(r >> 8, g >> 8, b >> 8));
            }
        }
    }
    const int w = int(width), h = int(height);
    if (kind == 0 || pixelSize == 1) {
        // Set bits black on white, the leftmost pixel in the high bit.
        Dib dib = Dib::Create(w, h, 1);
        dib.colors[0] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
        dib.colors[1] = RGBQUAD{0, 0, 0, 0};
        for (int y = 0; y < h; ++y)
            std::copy_n(pixels + std::size_t(y) * rowBytes, std::size_t(needRow), dib.ScanLine(y));
        item.dib = std::move(dib);
        return item;
    }
    Dib dib = Dib::Create(w, h, 32);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels + std::size_t(y) * rowBytes;
        BYTE* out = dib.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            BYTE* px = out + 4 * x;
            switch (pixelSize) {
            case 32:
                px[0] = row[4 * x + 3];
                px[1] = row[4 * x + 2];
                px[2] = row[4 * x + 1];
                px[3] = row[4 * x];
                break;
            case 16: {
                const unsigned v = unsigned(row[2 * x] << 8) | row[2 * x + 1];
                px[2] = BYTE(((v >> 10) & 0x1F) * 255 / 31);
                px[1] = BYTE(((v >> 5) & 0x1F) * 255 / 31);
                px[0] = BYTE((v & 0x1F) * 255 / 31);
                break;
            }
            case 8: {
                const std::uint8_t index = row[x];
                const COLORREF c = index < table.size() ? table[index] : RGB(index, index, index);
                px[0] = GetBValue(c);
                px[1] = GetGValue(c);
                px[2] = GetRValue(c);
                break;
            }
            default:
                throw VQ60Error();
            }
        }
    }
    item.dib = std::move(dib);
    return item;
}

std::vector<BitmapItem> ReadBitmapTable(VQ60Stream& s, std::span<const BYTE> file, ReadPlace& place)
{
    std::vector<BitmapItem> items;
    const std::uint32_t count = s.ReadLong();
    if (std::uint64_t(count) * 12 > s.Remaining())
        throw VQ60Error();
    for (std::uint32_t i = 0; i < count; ++i) {
        place.at = s.m_cur;
        const std::uint32_t offset = s.ReadLong();
        const std::uint32_t length = s.ReadLong();
        s.ReadShort();
        const std::uint8_t kind = s.ReadByte();
        s.ReadByte();
        if (std::uint64_t(offset) + length > file.size())
            throw VQ60Error();
        VQ60Stream data;
        data.SetRange(file.data() + offset, length);
        items.push_back(DecodeBitmapItem(data, kind));
    }
    return items;
}

// ---- objects

// The records of associative dimensions, whose flags carry the round-off in
// bits 8 to 11.
bool IsDimensionRecord(std::uint32_t type)
{
    return type >= 81 && type <= 88;
}

// What one layer's records are turned into, and the links between them.
class LayerReader {
public:
    LayerReader(VQ60Archive& ar, const std::vector<BitmapItem>& bitmaps, std::uint64_t& bitmapBytes, ReadPlace& place)
        : m_ar(ar), m_bitmaps(bitmaps), m_bitmapBytes(bitmapBytes), m_place(place) {}

    std::vector<ShapePtr> Read(std::uint64_t count);
    std::vector<PendingText> m_texts;
    // Centre marks, whose lengths follow their standard in the document.
    std::vector<CVQCenterDim*> m_marks;
    std::vector<NativeLayerState::PendingDimension> m_dimensions;
    std::vector<CVQGroupShape*> m_groups;   // inner ones first

private:
    // A label made from its record, waiting for its owner.
    struct PendingLabel {
        CVQDimStr* label = nullptr;
        std::uint64_t owner = 0;
        std::uint16_t flags = 0;
        CString value;
    };
    std::vector<PendingLabel> m_labels;
    ShapePtr MakeLabel(const PhVQDimension& r, bool area, std::uint64_t owner, const CString& value, const DDBPoint* at,
                       const DDBPoint* offset);
    ShapePtr Make(PhVQShape& record, const PenModel& pen, const FillModel& fill);
    ShapePtr MakeDimension(const PhVQAssocDim& r, const PenModel& pen, const FillModel& fill);
    ShapePtr MakeText(const PhVQText& r);
    ShapePtr MakeArc(const PhVQArc& r);

    VQ60Archive& m_ar;
    const std::vector<BitmapItem>& m_bitmaps;
    std::uint64_t& m_bitmapBytes;   // taken by the file's bitmap objects so far
    ReadPlace& m_place;
};

ShapePtr LayerReader::MakeArc(const PhVQArc& r)
{
    const LongPoint start = ToPoint(r.m_start), end = ToPoint(r.m_end), third = ToPoint(r.m_third);
    const LongPoint centre = ToPoint(r.m_centre);
    ShapePtr shape;
    switch (r.m_arcKind) {
    case 2: {
        auto arc = std::make_unique<CVQArcShape>(CVQArcShape::kThreePoint);
        arc->SetShapePoint(0, start);
        arc->SetShapePoint(1, third);
        arc->SetShapePoint(2, end);
        int direction = VQ60ThreePointDirection(start, third, end);
        if (r.m_reverse)
            direction = 3 - direction;
        arc->m_direction = direction;
        return arc;
    }
    case 3: {
        auto arc = std::make_unique<CVQArcShape>(CVQArcShape::kElliptic);
        arc->SetShapePoint(0, centre);
        arc->SetShapePoint(1, start);
        arc->SetShapePoint(2, end);
        const AngleDirection d = DirectionFromDegrees(-r.m_rotation);
        const double a = r.m_radii.y, b = r.m_radii.x;
        PhPoint3 corner;
        corner.y = r.m_centre.pt.y + a * d.cos + b * d.sin;
        corner.x = r.m_centre.pt.x + b * d.cos - a * d.sin;
        arc->SetShapePoint(3, ToPoint(corner));
        int direction = VQ60EllipticDirection(centre, start, end);
        if (r.m_reverse)
            direction = 3 - direction;
        arc->m_direction = direction;
        return arc;
    }
    default: {
        // Method 0, and any method the format does not name.
        auto arc = std::make_unique<CVQArcShape>(CVQArcShape::kRadial);
        arc->SetShapePoint(0, centre);
        arc->SetShapePoint(1, start);
        arc->SetShapePoint(2, end);
        arc->m_direction = CVQArcShape::kCounterClockwise;
        return arc;
    }
    }
}

ShapePtr LayerReader::MakeLabel(const PhVQDimension& r, bool area, std::uint64_t owner, const CString& value,
                               const DDBPoint* at, const DDBPoint* offset)
{
    const bool attached = (r.m_dimFlags & 1) != 0;
    std::unique_ptr<CVQDimStr> label = area ? std::make_unique<CVQArea>(attached, nullptr)
                                            : std::make_unique<CVQDimStr>(attached, nullptr);
    label->m_font = TextParams().m_font;
    m_ar.ReadTextStyle(TextStyle{std::uint16_t(r.m_fontId), std::uint16_t(r.m_textSize), 0}, label->m_font);
    if (at && offset) {
        PhPoint3 sum;
        sum.y = at->pt.y + offset->pt.y;
        sum.x = at->pt.x + offset->pt.x;
        label->SetShapePoint(0, ToPoint(sum));
    }
    m_labels.push_back(PendingLabel{label.get(), owner, r.m_dimFlags, value});
    return label;
}

ShapePtr LayerReader::MakeText(const PhVQText& r)
{
    auto text = std::make_unique<CVQText>(r.m_mode != 0 ? CVQText::kFixedFrame : CVQText::kAutoResize);
    for (int i = 0; i < 4; ++i)
        text->m_corners[std::size_t(i)] = ToPoint(r.m_corners[i]);
    TextParams params;
    params.m_hJustify = BYTE(r.m_justification == -1 ? 2 : r.m_justification == 1 ? 1 : 0);
    // Bits 10 and 11 of a text record are its vertical alignment.
    const std::uint32_t align = (r.m_flags >> 10) & 3;
    params.m_vJustify = BYTE(align == 1 ? 1 : align == 2 ? 2 : 0);
    params.m_lineSpacing = std::int16_t(r.m_lineSpacing == -2 ? 1 : r.m_lineSpacing == -1 ? 2 : 0);
    params.m_case = 0;
    text->m_textParams = params;
    CStyledTextStyle current;
    current.m_font = params.m_font;
    current.m_color = 0;
    std::size_t next = 0;
    CStyledText& body = text->GetBody();
    for (std::size_t pos = 0; pos < r.m_text.size(); ++pos) {
        while (next < r.m_runs.size() && r.m_runs[next].m_firstChar == pos) {
            const PhVQTextScript& run = r.m_runs[next++];
            current.m_font = params.m_font;
            current.m_font.lfCharSet = 128;
            m_ar.ReadTextStyle(TextStyle{std::uint16_t(run.m_fontId), run.m_size2, run.m_style}, current.m_font);
            current.m_color = RGBFromRunColor(run.m_color);
        }
        const char c = r.m_text[pos];
        body.AppendChar(c == '\r' ? '\n' : c, current);
    }
    return text;
}

// A linear (81 to 84), radial (85, 86) or angular (88) dimension with its
// text. The text's words wait for the document, where they are measured and
// the dimension laid out; the stored points keep their place.
ShapePtr LayerReader::MakeDimension(const PhVQAssocDim& r, const PenModel& pen, const FillModel& fill)
{
    const std::uint32_t type = r.m_type;
    const bool linear = type >= 81 && type <= 84;
    const bool radial = type == 85 || type == 86;
    DimStandard standard;
    DimFormat format;
    m_ar.LoadDimStandard(r.m_standard, standard);
    m_ar.LoadDimFormat(r.m_format, format);
    if (linear || radial)
        format.m_roundOff = short((r.m_dimFlags >> 8) & 0xF);
    format.m_label = r.m_label;
    constexpr BYTE mark = CVQAssocDim::kDefaultMark;
    std::unique_ptr<CVQAssocDim> dim;
    LongPoint textAt;
    if (linear || radial) {
        const auto& d = static_cast<const PhVQLineDim&>(r);
        LongPoint p[13];
        for (int i = 0; i < 13; ++i)
            p[i] = ToPoint(d.m_points[i]);
        if (linear) {
            const std::int32_t kind = std::int32_t(type - 81);
            const Fixed angle = kind >= CVQLineDim::kParallel ? FixedAngleFromDegrees(r.m_rotation) : 0;
            auto line = std::make_unique<CVQLineDim>(standard, format, mark, mark, kind, angle);
            for (int i : {0, 1, 2})
                line->SetShapePoint(i, p[i]);
            line->SetShapePoint(3, p[7]);
            line->SetShapePoint(4, p[8]);
            // A repeated point stands for the one before it.
            line->SetShapePoint(5, p[9] == p[10] ? line->GetShapePoint(4) : p[10]);
            line->SetShapePoint(6, p[11] == p[12] ? line->GetShapePoint(5) : p[12]);
            line->SetShapePoint(7, line->GetShapePoint(6));
            for (int i = 0; i < 4; ++i)
                line->SetShapePoint(8 + i, p[3 + i]);
            dim = std::move(line);
        } else {
            // The radius is the dimension line's length, half of it across a
            // diameter.
            const PhPoint3& a = d.m_points[7].pt;
            const PhPoint3& b = d.m_points[8].pt;
            Fixed radius = FixedFromUnits(std::hypot(b.x - a.x, b.y - a.y));
            const bool diameter = type == 86;
            if (diameter)
                radius /= 2;
            auto round = std::make_unique<CVQRadialDim>(standard, format, mark, mark,
                                                        diameter ? CVQRadialDim::kDiameter : CVQRadialDim::kRadius,
                                                        p[0], radius, p[2]);
            for (std::size_t i = 0; i < std::size(ClassicDim::kRadialPoints); ++i)
                if (ClassicDim::kRadialPoints[i] > 0)
                    round->SetShapePoint(ClassicDim::kRadialPoints[i], p[i]);
            round->SetShapePoint(7, round->GetShapePoint(6));
            dim = std::move(round);
        }
        textAt = p[2];
    } else {
        const auto& d = static_cast<const PhVQAngularDim&>(r);
        auto angular = std::make_unique<CVQAngularDim>(standard, format, mark, mark, true);
        for (std::size_t i = 0; i < std::size(ClassicDim::kAngularPoints); ++i)
            angular->SetShapePoint(ClassicDim::kAngularPoints[i], ToPoint(d.m_points[i]));
        angular->SetShapePoint(6, angular->GetShapePoint(5));
        angular->SetShapePoint(7, angular->GetShapePoint(5));
        textAt = ToPoint(d.m_points[4]);
        dim = std::move(angular);
    }

    auto text = std::make_unique<CVQDimStr>(true, nullptr);
    PenModel textPen = pen;
    textPen.m_endMarks = 0;
    text->CopyPenModelFrom(textPen);
    text->SetFillModel(fill);
    text->m_font = TextParams().m_font;
    m_ar.ReadTextStyle(TextStyle{std::uint16_t(r.m_fontId), std::uint16_t(r.m_textSize), 0}, text->m_font);
    text->SetShapePoint(0, textAt);
    // The label the format shows in place of the measure, or the record's
    // three texts; a linear dimension without either shows nothing.
    NativeLayerState::PendingDimension pending;
    pending.dimension = dim.get();
    if (format.m_showLabel && (!linear || !format.m_label.empty())) {
        pending.value = format.m_label;
    } else if (!linear || !r.m_value.empty()) {
        pending.value = r.m_value;
        pending.tolerance1 = r.m_tolerance1;
        pending.tolerance2 = r.m_tolerance2;
    }
    dim->SetDimStr(text.release());
    m_dimensions.push_back(std::move(pending));
    return dim;
}

ShapePtr LayerReader::Make(PhVQShape& record, const PenModel& pen, const FillModel& fill)
{
    const std::uint32_t type = record.m_type;
    switch (type) {
    case 1:
    case 257: {
        auto& r = static_cast<PhVQLine&>(record);
        return std::make_unique<CVQLineShape>(ToPoint(r.m_start), ToPoint(r.m_end), std::int32_t(r.m_angleLock));
    }
    case 3:
    case 4:
    case 13:
    case 14: {
        const PhPointList& list = type <= 4 ? static_cast<PhVQPolygon&>(record).m_list
                                 : type == 13 ? static_cast<PhVQFreeSpline&>(record).m_list
                                              : static_cast<PhVQPolySpline&>(record).m_list;
        const std::int32_t kind = type == 3 ? CVQPolygonShape::kFreehand
                                : type == 4 ? CVQPolygonShape::kPolygon
                                : type == 13 ? CVQPolygonShape::kFreeSpline
                                             : CVQPolygonShape::kPolySpline;
        // The vertices the record counts and holds.
        const std::size_t n = list.points.size();
        auto polygon = std::make_unique<CVQPolygonShape>(kind, int(n), list.closed != 0);
        for (std::size_t k = 0; k < n; ++k)
            polygon->SetShapePoint(int(k), ToPoint(list.points[k]));
        return polygon;
    }
    case 9:
    case 10: {
        auto& r = static_cast<PhVQRectangle&>(record);
        auto rectangle = std::make_unique<CVQRectangle>(type == 10 ? 1 : 0);
        for (int i = 0; i < 4; ++i)
            rectangle->SetShapePoint(i, ToPoint(r.m_corners[i]));
        return rectangle;
    }
    case 11: {
        auto& r = static_cast<PhVQRndRectangle&>(record);
        std::int32_t mode = CVQRndRectangle().m_cornerMode;
        if (r.m_cornerMode == 1)
            mode = 2;
        else if (r.m_cornerMode == 2)
            mode = 1;
        else if (r.m_cornerMode == 3)
            mode = 0;
        auto rectangle = std::make_unique<CVQRndRectangle>(mode);
        for (int i = 0; i < 4; ++i)
            rectangle->SetShapePoint(i, ToPoint(r.m_corners[i]));
        // The corner values are stored doubled.
        rectangle->m_radii = LongPoint{FixedFromUnits(r.m_cornerSize.pt.x) >> 1, FixedFromUnits(r.m_cornerSize.pt.y) >> 1};
        return rectangle;
    }
    case 20: {
        auto& r = static_cast<PhVQCircle&>(record);
        switch (r.m_kind) {
        case 0: {
            auto circle = std::make_unique<CVQCircle>(CVQCircle::kCentreRadius);
            circle->SetShapePoint(0, ToPoint(At(r.m_points, 0)));
            circle->SetShapePoint(1, ToPoint(At(r.m_points, 1)));
            return circle;
        }
        case 1: {
            auto circle = std::make_unique<CVQCircle>(CVQCircle::kDiameter);
            circle->SetShapePoint(0, ToPoint(At(r.m_points, 1)));
            circle->SetShapePoint(1, ToPoint(At(r.m_points, 2)));
            return circle;
        }
        case 2: {
            auto circle = std::make_unique<CVQCircle>(CVQCircle::kThreePoint);
            for (int i = 0; i < 3; ++i)
                circle->SetShapePoint(i, ToPoint(At(r.m_points, std::size_t(i) + 1)));
            return circle;
        }
        default:
            return std::make_unique<CVQCircle>(CVQCircle::kCentreRadius);
        }
    }
    case 21:
    case 22:
    case 23:
        return MakeArc(static_cast<PhVQArc&>(record));
    case 24: {
        auto& r = static_cast<PhVQEllipse&>(record);
        auto ellipse = std::make_unique<CVQEllipse>(r.m_kind != 0 ? 1 : 0);
        // The record's turn is taken as the program turns an object, the
        // way the writer stores it (the turn read the other way would
        // mirror the corners, and with them the handles and the sizes);
        // the corners give the centre and radii back, so that the next save
        // writes what was read.
        const LongPoint radii{FixedFromUnits(r.m_radiusH), FixedFromUnits(r.m_radiusV)};
        if (!(r.m_radiusH >= 0 && r.m_radiusV >= 0) || radii.x >= CVQEllipse::kMostRadius
            || radii.y >= CVQEllipse::kMostRadius)
            throw VQ60Error();
        const std::array<LongPoint, 4> corners =
            CVQEllipse::CornersFor(ToPoint(r.m_centre), radii, FixedAngleFromDegrees(r.m_rotation));
        for (int k = 0; k < 4; ++k)
            ellipse->SetShapePoint(k, corners[std::size_t(k)]);
        return ellipse;
    }
    case 30: {
        auto& r = static_cast<PhVQSpecificBezier&>(record);
        const std::size_t n = r.m_list.points.size();
        auto bezier = std::make_unique<CVQBezierShape>(int(n));
        for (std::size_t k = 0; k < n; ++k)
            bezier->SetShapePoint(int(k), ToPoint(r.m_list.points[k]));
        return bezier;
    }
    case 31: {
        auto& r = static_cast<PhVQCubic&>(record);
        const bool closed = r.m_list.closed != 0;
        const std::uint64_t c = r.m_list.count & 0xFFFFFFFF;
        const std::uint64_t t = c + (closed ? 0 : 1);
        auto cubic = std::make_unique<CVQCubicShape>(int(t), closed);
        for (std::uint64_t k = 0; k < t; ++k)
            cubic->SetShapePoint(int(k), ToPoint(At(r.m_list.points, std::size_t(3 * k))));
        return cubic;
    }
    case 40: {
        // A text without characters is no object (and would write nothing).
        auto& r = static_cast<PhVQText&>(record);
        if (r.m_text.empty())
            return nullptr;
        return MakeText(r);
    }
    case 48: {
        auto& r = static_cast<PhVQBitmap&>(record);
        if (r.m_bitmapIndex >= m_bitmaps.size())
            throw VQ60Error();
        const BitmapItem& item = m_bitmaps[r.m_bitmapIndex];
        m_bitmapBytes += item.dib.bits.size();
        if (m_bitmapBytes > kMaxBitmapBytes)
            throw VQ60Error();
        const RECT crop{LONG(r.m_source.left) - item.left, LONG(r.m_source.top) - item.top,
                        LONG(r.m_source.right) - item.left, LONG(r.m_source.bottom) - item.top};
        const LongPoint a = ToPoint(r.m_corners[0]), c = ToPoint(r.m_corners[2]);
        const LongRect placed{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
        return std::make_unique<CVQBitmap>(crop, placed, BitmapTable::Add(item.dib));
    }
    case 51:
        return std::make_unique<CVQGroupShape>();
    case 90: {
        auto& r = static_cast<PhVQDim&>(record);
        auto line = std::make_unique<CVQDimLine>(ToPoint(r.m_start), ToPoint(r.m_end), CVQDimLine::kUnrotated);
        line->m_angleLock = r.m_angleLock;
        return line;
    }
    case 87: {
        auto& r = static_cast<PhVQCenterDim&>(record);
        DimStandard standard;
        DimFormat format;
        m_ar.LoadDimStandard(r.m_standard, standard);
        m_ar.LoadDimFormat(r.m_format, format);
        auto mark = std::make_unique<CVQCenterDim>(standard, format, ToPoint(r.m_centre), FixedFromUnits(r.m_radii.x),
                                                   FixedFromUnits(r.m_radii.y));
        m_marks.push_back(mark.get());
        return mark;
    }
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
    case 88:
        return MakeDimension(static_cast<PhVQAssocDim&>(record), pen, fill);
    case 94: {
        auto& r = static_cast<PhVQArea&>(record);
        return MakeLabel(r, true, r.m_ownerId, r.m_text, nullptr, nullptr);
    }
    case 99: {
        auto& r = static_cast<PhVQDimStr&>(record);
        return MakeLabel(r, false, r.m_ownerId, r.m_text, &r.m_position, &r.m_offset);
    }
    case 53:
        return std::make_unique<CVQMetaPolyShape>();
    case 100: {
        auto& r = static_cast<PhVQParallelLine&>(record);
        ParallelAttr attr{kPaintColor};
        m_ar.LoadParallelAttr(r.m_parallel, attr);
        return std::make_unique<CVQParallelLine>(ToPoint(r.m_points[0]), ToPoint(r.m_points[3]), attr);
    }
    case 101: {
        auto& r = static_cast<PhVQParallelPolygon&>(record);
        ParallelAttr attr{kPaintColor};
        m_ar.LoadParallelAttr(r.m_parallel, attr);
        // The polygon's own vertices are the last third of the points; the
        // first two thirds are the band's sides.
        const std::size_t n = std::size_t(r.m_list.count & 0xFFFFFFFF);
        auto polygon = std::make_unique<CVQParallelPolygon>(int(n), r.m_list.closed != 0, attr);
        for (std::size_t k = 0; k < n; ++k)
            polygon->SetShapePoint(int(k), ToPoint(At(r.m_list.points, 2 * n + k)));
        return polygon;
    }
    default:
        // Hatches, and the dimension records, which are read whole and
        // passed over.
        return nullptr;
    }
}

std::vector<ShapePtr> LayerReader::Read(std::uint64_t count)
{
    VQ60Stream& s = m_ar.GetStream();
    struct Entry {
        ShapePtr shape;
        std::uint64_t group = 0;     // a group member: its group's id
        bool isGroup = false;
    };
    std::vector<Entry> entries;      // file order
    // The group of each id, by its place among the entries: the last
    // record of the id.
    std::map<std::uint64_t, std::size_t> groupAt;
    // Each compound outline with the point its path starts from.
    std::map<std::uint64_t, std::pair<CVQMetaPolyShape*, LongPoint>> outlines;
    std::map<std::uint64_t, std::vector<CVQShape*>> outlineMembers;
    std::map<std::uint64_t, CVQShape*> made;
    for (std::uint64_t i = 0; i < count; ++i) {
        m_place.at = s.m_cur;
        const std::uint32_t type = s.ReadLong();
        s.ReadLong();
        s.ReadLong();
        std::unique_ptr<PhVQShape> record = CreateVQ60Record(type);
        if (!record)
            throw VQ60Error();
        record->serialize(m_ar);

        PenModel pen;
        PhPen penRecord = record->m_pen;
        if (type == 3 || type == 4)
            std::swap(penRecord.startMark, penRecord.endMark);
        m_ar.LoadPen(penRecord, pen);
        FillModel fill;
        const auto* filled = dynamic_cast<const PhVQFillShape*>(record.get());
        if (filled)
            m_ar.LoadFill(filled->m_fill, fill);
        ShapePtr shape = Make(*record, pen, fill);

        CVQShape::InfoArray info;
        if (record->m_infoFlag != 0) {
            for (CString& field : info)
                m_ar.SerializeString(field);
        }
        if (record->m_propListForm <= 1) {
            std::uint64_t elements = 0;
            m_ar.SerializeInt64(elements);
            for (std::uint64_t e = 0; e < elements; ++e) {
                PhPropListElem element;
                element.serialize(m_ar);
            }
        }
        if (!shape)
            continue;
        shape->SetInfoArray(info);
        if (filled)
            shape->SetFillModel(fill);
        // In a text record bits 10 and 11 are the vertical alignment, not
        // the pen's ends.
        if (type != 40 && (record->m_flags & kFlagEndStyleMask) == 0x400)
            pen.SetRoundPen();
        shape->CopyPenModelFrom(pen);
        shape->m_locked = (record->m_flags & kFlagLocked) ? 1 : 0;
        shape->m_rotation = FixedAngleFromDegrees(record->m_rotation);
        const bool isGroup = type == 51;
        if (!isGroup)
            shape->UpdateExtents();
        // A group's centre is known once it holds its members.
        if (record->m_flags & kFlagDatumCentre)
            shape->SetDatumCode(CVQShape::kDatumCenter);
        else
            shape->SetDatumPoint(ToPoint(record->m_datum));

        Entry entry;
        entry.isGroup = isGroup;
        made.emplace(record->m_id, shape.get());
        const bool isLabel = type == 94 || type == 99;
        if (isGroup)
            groupAt[record->m_id] = entries.size();
        if (type == 53) {
            const auto* outlineRecord = dynamic_cast<const PhVQMetaPoly*>(record.get());
            outlines[record->m_id] = {static_cast<CVQMetaPolyShape*>(shape.get()),
                                      outlineRecord ? ToPoint(outlineRecord->m_start) : LongPoint{}};
        }
        if (record->m_parentId != 0 && !isLabel) {
            // A dimension's round-off stands where other records say that
            // their parent is a compound outline; a dimension is never a
            // part of one.
            if ((record->m_flags & kFlagMetaPolyMember) && !IsDimensionRecord(type)) {
                if (!shape->IsClosed())
                    outlineMembers[record->m_parentId].push_back(shape.get());
            } else {
                entry.group = record->m_parentId;
            }
        }
        entry.shape = std::move(shape);
        entries.push_back(std::move(entry));
    }

    // Compound outlines take the members that continue them.
    std::set<const CVQShape*> dropped;
    for (auto& [id, entry] : outlines) {
        CVQMetaPolyShape* const outline = entry.first;
        const auto it = outlineMembers.find(id);
        if (it == outlineMembers.end()) {
            dropped.insert(outline);
            continue;
        }
        const CEdge* lead = outline->JoinParts(it->second, [&](CVQShape* part) { dropped.insert(part); });
        // An outline that took no edge would draw nothing and write nothing.
        if (outline->Edges().empty()) {
            dropped.insert(outline);
        } else {
            outline->RunFrom(entry.second, lead);
            outline->UpdateExtents();
        }
    }

    // Groups take their members in file order, the first at the head. A
    // chain of groups that leads back to itself is broken where it closes,
    // and a group left without members is no object.
    const std::size_t n = entries.size();
    std::vector<std::ptrdiff_t> parent(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto at = entries[i].group != 0 ? groupAt.find(entries[i].group) : groupAt.end();
        if (at != groupAt.end() && at->second != i)
            parent[i] = std::ptrdiff_t(at->second);
    }
    BreakGroupCycles(parent);
    // A group stays when an object it holds, at any depth, stays.
    std::vector<bool> kept(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (entries[i].isGroup || dropped.count(entries[i].shape.get()))
            continue;
        kept[i] = true;
        for (std::ptrdiff_t up = parent[i]; up >= 0 && !kept[std::size_t(up)]; up = parent[std::size_t(up)])
            kept[std::size_t(up)] = true;
    }
    // The groups above each object kept, counted from the top: no more
    // than the program holds.
    std::vector<int> above(n, -1);
    std::vector<std::size_t> path;
    for (std::size_t i = 0; i < n; ++i) {
        if (!kept[i] || above[i] >= 0)
            continue;
        path.clear();
        std::ptrdiff_t at = std::ptrdiff_t(i);
        while (at >= 0 && above[std::size_t(at)] < 0) {
            path.push_back(std::size_t(at));
            at = parent[std::size_t(at)];
        }
        int groupsAbove = at >= 0 ? above[std::size_t(at)] + 1 : 0;
        for (auto it = path.rbegin(); it != path.rend(); ++it, ++groupsAbove) {
            if (groupsAbove > kMaxGroupNesting)
                throw CNestingException();
            above[*it] = groupsAbove;
        }
    }
    // The groups kept, the most deeply nested first: their extents follow
    // their members'.
    std::vector<std::pair<std::size_t, CVQGroupShape*>> keptGroups;
    for (std::size_t i = 0; i < n; ++i) {
        if (!entries[i].isGroup)
            continue;
        if (kept[i])
            keptGroups.emplace_back(i, static_cast<CVQGroupShape*>(entries[i].shape.get()));
        else
            dropped.insert(entries[i].shape.get());
    }
    std::stable_sort(keptGroups.begin(), keptGroups.end(),
                     [&](const auto& a, const auto& b) { return above[a.first] > above[b.first]; });
    std::vector<std::vector<CVQShape*>> members(n);
    for (std::size_t i = 0; i < n; ++i)
        if (kept[i] && parent[i] >= 0)
            members[std::size_t(parent[i])].push_back(entries[i].shape.release());
    for (const auto& [i, group] : keptGroups) {
        group->m_members = std::move(members[i]);
        group->UpdateExtentsFromMembers();
        if (group->m_datumCode == CVQShape::kDatumCenter)
            group->SetDatumCode(CVQShape::kDatumCenter);
        m_groups.push_back(group);
    }

    // Labels join their owners, made anywhere in the layer; a label whose
    // owner is missing, taken or of the wrong kind is no object.
    for (const PendingLabel& pending : m_labels) {
        const auto it = made.find(pending.owner);
        CVQShape* owner = it == made.end() ? nullptr : it->second;
        const bool area = dynamic_cast<CVQArea*>(pending.label) != nullptr;
        if (owner && (dropped.count(owner) || owner->GetAttachedLabel() || owner == pending.label
                      || dynamic_cast<CVQDimStr*>(owner) || (area ? !owner->HasArea() : !dynamic_cast<CVQDimLine*>(owner))))
            owner = nullptr;
        if (!owner) {
            dropped.insert(pending.label);
            continue;
        }
        if (auto* line = dynamic_cast<CVQDimLine*>(owner)) {
            if (pending.flags & 0x10)
                line->m_textStyle = (pending.flags & 0x08) ? CVQDimLine::kAbove : CVQDimLine::kAlong;
            else
                line->m_textStyle = CVQDimLine::kUnrotated;
        }
        if (area) {
            const LongRect e = owner->GetExtents();
            pending.label->SetShapePoint(0, LongPoint{Fixed((std::int64_t(e.left) + e.right) >> 1),
                                                      Fixed((std::int64_t(e.top) + e.bottom) >> 1)});
        }
        owner->SetAttachedLabel(pending.label);
        m_texts.push_back(PendingText{pending.label, pending.value});
    }

    std::erase_if(m_marks, [&](const CVQCenterDim* mark) { return dropped.count(mark) != 0; });
    std::erase_if(m_dimensions, [&](const NativeLayerState::PendingDimension& pending) {
        return dropped.count(pending.dimension) != 0;
    });

    // The first record read is the back-most object.
    std::vector<ShapePtr> out;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!it->shape || dropped.count(it->shape.get()))
            continue;
        out.push_back(std::move(it->shape));
    }
    return out;
}

// ---- reports

std::unique_ptr<CVQReport> MakeReport(const PhReport& record)
{
    auto report = std::make_unique<CVQReport>(false);
    report->m_name = record.m_name;
    for (std::size_t i = 0; i < record.m_widths.size() && i < report->m_columnWidths.size(); ++i)
        report->m_columnWidths[i] = record.m_widths[i];
    report->m_font = TextParams().m_font;
    const std::int64_t rows = std::min<std::int64_t>(record.m_rowLimit, record.m_rowInfoCount);
    // Each descriptor is paired with the row record read for it; a
    // descriptor without one keeps the defaults of a new row.
    std::size_t next = 0;
    const serializable* last = nullptr;
    for (std::int64_t j = 0; j < rows && std::size_t(j) < record.m_rowInfos.size(); ++j) {
        const std::uint8_t kind = record.m_rowInfos[std::size_t(j)].m_kind;
        const serializable* own = nullptr;
        if (kind >= PhReportRowInfo::kText && kind <= PhReportRowInfo::kFunction) {
            if (next < record.m_rows.size())
                own = record.m_rows[next++].get();
            last = own;
        } else if (kind != PhReportRowInfo::kNone) {
            own = nullptr;
            (void)last;
        }
        auto row = std::make_unique<CVQReportRow>();
        if (const auto* text = dynamic_cast<const PhTextRow*>(own); text && kind == PhReportRowInfo::kText) {
            row->m_kind = ReportRowKind::Text;
            for (std::size_t c = 0; c < 6; ++c) {
                row->m_cells[c] = text->m_cells[c];
                row->m_justifications[c] = ReportCellJustification(std::min<int>(text->m_cellFlags[c], 2));
            }
        } else if (const auto* criteria = dynamic_cast<const PhCriteriaRow*>(own);
                   criteria && kind == PhReportRowInfo::kCriteria) {
            row->m_kind = ReportRowKind::Criteria;
            for (std::size_t c = 0; c < 6; ++c)
                row->m_columnCodes[c] = ReportColumnCode(std::int16_t(criteria->m_columnCodes[c]));
        } else if (const auto* function = dynamic_cast<const PhFunctionRow*>(own);
                   function && kind == PhReportRowInfo::kFunction) {
            row->m_kind = ReportRowKind::Function;
            int code = function->m_function;
            if (code >= 10)
                code -= 1;
            row->m_function = ReportFunction(std::int16_t(std::clamp(code, 0, 13)));
            for (std::size_t c = 0; c < 6; ++c) {
                row->m_cells[c] = function->m_cells[c];
                row->m_justifications[c] = ReportCellJustification(std::min<int>(function->m_cellFlags[c], 2));
            }
        }
        report->m_rows.push_back(row.release());
    }
    return report;
}

// ---- the whole file

// Points ar at the page format's word, length and text; false when the
// slot is empty. A slot that claims less than its text, or whose text lies
// past the bytes, is damage.
bool PageFormatSection(std::span<const BYTE> bytes, VQ60Archive& ar, ReadPlace& place)
{
    const std::size_t slot = std::size_t(VQ60Directory::PageFormat);
    // A file cut inside the directory is damaged where it ends.
    place.at = bytes.data() + std::min(slot, bytes.size());
    if (slot + 8 > bytes.size())
        throw VQ60Error("page format", place.at);
    VQ60Stream descriptor;
    descriptor.SetRange(bytes.data() + slot, 8);
    const std::uint64_t offset = descriptor.ReadLong();
    const std::uint64_t length = descriptor.ReadLong();
    if (length == 0)
        return false;
    std::uint64_t taken = length;
    if (length >= 8 && offset + 8 <= bytes.size()) {
        const BYTE* lead = bytes.data() + offset + 4;
        const std::uint64_t text =
            std::uint64_t(lead[0]) << 24 | std::uint64_t(lead[1]) << 16 | std::uint64_t(lead[2]) << 8 | lead[3];
        taken = std::min(length, 8 + text);
    }
    if (offset + taken > bytes.size())
        throw VQ60Error("page format", place.at);
    ar.SetRange(bytes.data() + offset, std::size_t(taken));
    place.at = ar.GetStream().m_cur;
    return true;
}

// The fonts' character sets where the stream stands, when this program
// wrote them there: a tag, a count, one byte per font id from 0. Anything
// else is left unread.
void ReadFontCharSets(VQ60Stream& s, VQ60Archive& full)
{
    if (s.Remaining() < 8)
        return;
    const std::uint8_t* at = s.m_cur;
    const auto u32 = [](const std::uint8_t* p) {
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    };
    const std::uint32_t sets = u32(at + 4);
    if (u32(at) != VQ60Archive::kFontCharSetsTag || sets > s.Remaining() - 8 || sets > 0x10000)
        return;
    for (std::uint32_t i = 0; i < sets; ++i)
        full.FontCharSetsRead()[std::uint16_t(i)] = at[8 + i];
    s.Skip(8 + sets);
}

StagedDrawing Parse(std::span<const BYTE> bytes, CSolvaneDoc& doc, VQ60Archive& full, ReadPlace& place)
{
    StagedDrawing staged;
    {
        VQ60Archive bare;
        bare.SetOwner(&full);
        bare.SetRange(bytes.data(), VQ60Header::kSize);
        bare.SerializeHeader(staged.header);
    }
    // Each section is read where it lies in the file.
    auto section = [&](int slot, VQ60Archive& ar) {
        place.at = bytes.data() + slot;
        if (!ar.LoadSection(bytes, slot))
            return false;
        place.at = ar.GetStream().m_cur;
        return true;
    };

    VQ60Archive ar;
    ar.SetOwner(&full);
    // The page format is its text alone: a word, the text's length and the
    // text. Only those bytes are read (what the slot claims past them is
    // never parsed, and need not have been read).
    if (PageFormatSection(bytes, ar, place)) {
        VQ60Stream& s = ar.GetStream();
        s.ReadLong();
        const std::uint32_t n = s.ReadLong();
        if (n > s.Remaining())
            throw VQ60Error();
        // Read where it lies (a text met before is neither copied nor
        // parsed again).
        PageFormatValues values;
        ReadPageFormatText(std::string_view(reinterpret_cast<const char*>(s.m_cur), n), values);
        staged.pageFormat = values;
    }
    if (section(VQ60Directory::FontTable, ar)) {
        VQ60Stream& s = ar.GetStream();
        const std::uint32_t count = s.ReadLong();
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint16_t id = s.ReadShort();
            const std::uint8_t length = s.ReadByte();
            if (length > s.Remaining())
                throw VQ60Error();
            full.FontNames()[id] = CString(reinterpret_cast<const char*>(s.m_cur), length);
            s.Skip(length);
        }
        // The fonts' character sets after the names, as earlier versions
        // of this program wrote them. Anything else after the names is left
        // unread.
        ReadFontCharSets(s, full);
    }
    // The fonts' character sets in their own section, as this program
    // writes them.
    if (section(VQ60Directory::FontCharSets, ar))
        ReadFontCharSets(ar.GetStream(), full);
    if (section(VQ60Directory::Palette, ar)) {
        VQ60Stream& s = ar.GetStream();
        if (s.ReadQuad() != 0) {
            const std::uint16_t n = s.ReadShort();
            for (int i = 0; i < 7; ++i)
                s.ReadShort();
            if (std::uint64_t(n) * 16 > s.Remaining())
                throw VQ60Error();
            staged.palette.reserve(n);
            for (std::uint16_t i = 0; i < n; ++i) {
                PhPaletteEntry entry;
                entry.serialize(ar);
                staged.palette.push_back(PaletteEntryFromRecord(entry));
            }
        }
    }
    // A table that does not read is damage: the drawing's own patterns
    // would give way to the factory ones without a word, and the next save
    // would write those in their place.
    if (section(VQ60Directory::PatternTable, ar)) {
        VQ60PatternTable table;
        if (!table.Read(ar.GetStream()))
            throw VQ60Error("pattern table", place.at);
        staged.patterns = std::move(table);
    }
    std::vector<BitmapItem> bitmaps;
    if (section(VQ60Directory::BitmapTable, ar))
        bitmaps = ReadBitmapTable(ar.GetStream(), bytes, place);
    if (section(VQ60Directory::Reports, ar)) {
        VQ60Stream& s = ar.GetStream();
        if (s.ReadLong() != 0) {
            const std::uint16_t n = s.ReadShort();
            for (std::uint16_t i = 0; i < n; ++i) {
                PhReport record;
                try {
                    record.serialize(ar);
                } catch (const CInvalidArgException&) {
                    throw VQ60Error();
                }
                staged.reports.push_back(MakeReport(record));
            }
        }
    }
    if (section(VQ60Directory::LayerTable, ar)) {
        VQ60Stream& s = ar.GetStream();
        const std::uint32_t n = s.ReadLong();
        if (std::uint64_t(n) * 78 > s.Remaining())
            throw VQ60Error();
        for (std::uint32_t i = 0; i < n; ++i) {
            StagedLayer layer;
            layer.recordAt = s.m_cur;
            layer.record.serialize(ar);
            staged.layers.push_back(std::move(layer));
        }
    }
    std::uint64_t bitmapBytes = 0;
    for (StagedLayer& layer : staged.layers) {
        place.at = layer.recordAt;
        const LayerStruct& r = layer.record;
        if (r.m_blockLength == 0 || r.m_blockOffset > bytes.size() || r.m_blockLength > bytes.size() - r.m_blockOffset)
            throw VQ60Error();
        const std::int64_t numerator = r.m_scale[0], denominator = r.m_scale[1];
        if (numerator <= 0 || denominator <= 0 || numerator > 0x7FFFFFFF || denominator > 0x7FFFFFFF)
            throw VQ60Error();
        VQ60Archive objects;
        objects.SetOwner(&full);
        objects.SetScale(std::int32_t(numerator), std::int32_t(denominator));
        objects.SetRange(bytes.data() + r.m_blockOffset, std::size_t(r.m_blockLength));
        const std::uint64_t count = objects.GetStream().ReadQuad();
        LayerReader reader(objects, bitmaps, bitmapBytes, place);
        layer.shapes = reader.Read(count);
        layer.texts = std::move(reader.m_texts);
        layer.marks = std::move(reader.m_marks);
        layer.dimensions = std::move(reader.m_dimensions);
        layer.groups = std::move(reader.m_groups);
    }
    if (section(VQ60Directory::FieldNames, ar)) {
        std::array<CString, 4> names;
        for (CString& name : names)
            ar.SerializeString(name);
        staged.fieldNames = names;
    }
    (void)doc;
    return staged;
}

void Apply(StagedDrawing& staged, CSolvaneDoc& doc, VQ60Archive& full)
{
    // The patterns first: a table the document cannot hold is refused
    // before anything changes.
    if (staged.patterns)
        full.LoadPatterns(*staged.patterns, doc);

    const VQ60Header& h = staged.header;
    doc.SetPageSize(std::int32_t(h.pageRect.right) - h.pageRect.left, std::int32_t(h.pageRect.bottom) - h.pageRect.top);
    doc.SetPageGrid(h.pagesAcross, h.pagesDown);
    ScaleUnitsSettings units;
    units.unitCode = h.unitCode;
    units.angleFormat = VQ60Header::DecodeAngleCode(h.angleCode);
    units.lengthPrecision = h.lengthPrecision;
    units.anglePrecision = h.anglePrecision;
    units.defaultScale = VQ60Header::DecodeScaleIndex(h.scaleIndex, h.unitCode);
    doc.ApplyScaleAndUnits(units);
    const bool english = doc.EnglishUnits() != 0;
    DimStandard standard = doc.DefaultDimStandard();
    full.LoadDimStandard(english ? h.englishStandard : h.metricStandard, standard);
    doc.SetDefaultDimStandard(standard);
    std::array<DimFormat, 3> formats = doc.DefaultDimFormats();
    for (std::size_t i = 0; i < 3; ++i)
        full.LoadDimFormat(english ? h.englishFormats[i] : h.metricFormats[i], formats[i]);
    doc.SetDefaultDimFormats(formats);
    doc.SetOrigin(LongPoint{FixedFromUnits(h.origin.x), FixedFromUnits(h.origin.y)});
    FillModel fill = doc.DefaultFill();
    full.LoadFill(h.fill, fill);
    doc.SetDefaultFill(fill);
    PenModel pen = doc.DefaultPen();
    full.LoadPen(h.pen, pen);
    doc.SetDefaultPen(pen);
    ParallelAttr parallel = doc.DefaultParallel();
    full.LoadParallelAttr(h.parallel, parallel);
    doc.SetDefaultParallel(parallel);
    doc.SetHideGridLines(h.gridShown == 0 ? 1 : 0);
    doc.SetRulersShown(h.rulersShown != 0 ? 1 : 0);
    doc.SetSnapToObject(h.snapToObject != 0 ? 1 : 0);
    doc.SetStandardRulers(h.flagD != 0 ? 1 : 0);
    doc.SetLayerSetupFlag(h.flagC);
    doc.SetHidePageBreaks(h.pageBreaksHidden != 0 ? 1 : 0);
    doc.SetPreviousScroll(POINT{h.scrollH, h.scrollV});
    doc.SetPageNumberingOrder((h.pageOptions & 0x1) ? 1 : 0);
    doc.SetPrintRegistrationMarks((h.pageOptions & 0x2) ? 1 : 0);
    doc.SetPrintLastPageFirst((h.pageOptions & 0x4) ? 1 : 0);
    if (h.resolution > 0)
        doc.SetResolution(h.resolution);
    int level = 0;
    double factor = 0;
    // The low byte of the code, as the writer keeps it: a zoom out is
    // negative.
    DecodeZoomCode(std::int8_t(h.previousZoom), level, factor);
    doc.SetPreviousZoom(level, factor);
    if (std::isfinite(h.zoomFactor) && h.zoomFactor > 0) {
        SplitZoomFactor(h.zoomFactor, level, factor);
        doc.SetZoom(level, factor);
    }

    // A drawing shown in a window takes its paper from the file (a letter
    // page at full size when the file names none); a drawing opened only
    // to be read leaves the printer alone.
    if (doc.PageSizeFromPrinter()) {
        const PageFormatValues page = staged.pageFormat.value_or(PageFormatValues{});
        CPrinterSettings printer = doc.PrinterSettings();
        printer.SetPaperSize(short(PaperCodeFromName(page.paperName)));
        printer.SetScale(short(std::clamp(page.scale, 1, 1000)));
        printer.SetOrientation(short(page.orientation == 2 ? 2 : 1));
        doc.SetPrinterSettings(printer);
    }
    if (!staged.palette.empty())
        doc.SetPaletteEntries(staged.palette.data(), int(staged.palette.size()));

    {
        // The reports and field names; the layers are taken below, into the
        // document's own layers where it has them.
        ReadDrawingParts parts;
        parts.reports = std::move(staged.reports);
        parts.fieldNames = staged.fieldNames;
        doc.TakeReadDrawing(parts);
    }

    int active = 0;
    for (std::size_t index = 0; index < staged.layers.size(); ++index) {
        StagedLayer& staged_ = staged.layers[index];
        CLayer* layer = nullptr;
        if (int(index) < doc.GetLayerCount()) {
            layer = doc.GetLayer(int(index));
            layer->DeleteAllShapes();
        } else {
            layer = new CLayer;
            doc.AppendLayer(layer);
        }
        const LayerStruct& r = staged_.record;
        layer->m_name = r.m_name;
        layer->m_scaleIndex = doc.FindNearestScaleIndex(std::int32_t(r.m_scale[0]), std::int32_t(r.m_scale[1]));
        layer->m_gridIndex = int(std::clamp<std::int64_t>(std::int64_t(std::int32_t(r.m_grid)) + 1, 0, kMaxGridIndex));
        layer->m_hidden = (r.m_flags & LayerStruct::kShown) ? 0 : 1;
        layer->m_grayed = (r.m_flags & LayerStruct::kNotGreyed) ? 0 : 1;
        if (r.m_active != 0) {
            active = int(index);
            if (layer->m_hidden) {
                doc.SetActiveLayerTempShown(1);
                layer->m_hidden = 0;
            }
        }
        for (ShapePtr& shape : staged_.shapes)
            layer->m_shapes.Add(shape.release());
    }
    if (doc.GetLayerCount() > 0)
        doc.SetActiveLayerIndex(std::min(active, doc.GetLayerCount() - 1));
    // Page size, page grid, units, precisions, origin and scales that the
    // file gave outside what the program holds are brought into range.
    doc.BringDrawingValuesIntoRange();
    // Centre marks take their lengths from their standard.
    {
        CDocMapper mapper(&doc);
        for (const StagedLayer& layer : staged.layers)
            for (CVQCenterDim* mark : layer.marks) {
                mark->ApplyDimFormat(mapper);
                mark->UpdateExtents();
            }
    }
    // Labels and dimension texts are measured in the document's terms, and
    // the dimensions laid out about them.
    ClassicPendingTexts texts;
    for (StagedLayer& layer : staged.layers) {
        for (const PendingText& text : layer.texts)
            texts.labels.emplace_back(text.label, text.value);
        for (NativeLayerState::PendingDimension& pending : layer.dimensions)
            texts.dimensions.push_back(std::move(pending));
        texts.groups.insert(texts.groups.end(), layer.groups.begin(), layer.groups.end());
    }
    LayOutClassicTexts(texts, doc);
    // The page is the printable part of that paper: where it differs from
    // the file's, the pages are counted again to hold the drawing.
    if (doc.PageSizeFromPrinter()) {
        int width = 0, height = 0;
        doc.GetPrintablePageSize(width, height);
        if (width != doc.PageWidth() || height != doc.PageHeight()) {
            doc.SetPageSize(width, height);
            doc.RecalcPages(true);
            doc.UpdateAllViews(nullptr, kHintPageGrid);
        }
    }
}

} // namespace

bool IsVQ60FileStart(std::span<const BYTE> head)
{
    if (head.size() < 8)
        return false;
    const auto be = [&](std::size_t at, std::size_t n) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v = (v << 8) | head[at + i];
        return v;
    };
    return be(0, 4) == VQ60Header::kMagic && be(4, 2) == VQ60Header::kVersion && be(6, 2) == VQ60Header::kFileType;
}

namespace {

// The directory's slots whose sections the reader parses.
constexpr int kParsedSlots[] = {
    VQ60Directory::PageFormat, VQ60Directory::FontTable,   VQ60Directory::Palette,  VQ60Directory::PatternTable,
    VQ60Directory::BitmapTable, VQ60Directory::Reports,    VQ60Directory::LayerTable, VQ60Directory::FieldNames,
    VQ60Directory::FontCharSets,
};

} // namespace

std::optional<std::uint64_t> VQ60FileExtent(const FileEnds& ends, FileProblem& problem)
{
    const std::span<const BYTE> head = ends.head;
    const std::uint64_t size = ends.size;
    const std::uint64_t start = std::uint64_t(VQ60Directory::kDataStart);
    if (head.size() < start)
        return std::min(start, size);
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t(head[at]) << 24 | std::uint32_t(head[at + 1]) << 16 | std::uint32_t(head[at + 2]) << 8
               | head[at + 3];
    };
    // A range the file holds moves the end; one past it is the reader's
    // to refuse.
    std::uint64_t extent = start;
    FileParts parts{{0, start}};
    const auto take = [&](std::uint64_t offset, std::uint64_t length) {
        if (length <= size && offset <= size - length) {
            extent = std::max(extent, offset + length);
            parts.emplace_back(offset, length);
        }
    };
    // Only the sections the reader parses: the slots it never reads are
    // left unread, whatever they claim.
    for (const int slot : kParsedSlots) {
        if (slot != VQ60Directory::PageFormat)
            take(be32(std::size_t(slot)), be32(std::size_t(slot) + 4));
    }
    // Of the page format, only its text: a word, the text's length and the
    // text. A claim past the end of the file is damage, as it is for the
    // reader.
    {
        const std::size_t at = std::size_t(VQ60Directory::PageFormat);
        const std::uint64_t offset = be32(at);
        const std::uint64_t length = be32(at + 4);
        if (length != 0 && offset + length > size) {
            problem = FileProblem(FileProblem::Cause::Damaged);
            problem.m_offset = at;
            return std::nullopt;
        }
        if (length >= 8) {
            std::span<const BYTE> lead;
            if (offset + 8 <= head.size())
                lead = head.subspan(std::size_t(offset), 8);
            else if (ends.read)
                lead = ends.read(offset, 8);
            if (lead.size() == 8) {
                const std::uint64_t text = std::uint64_t(lead[4]) << 24 | std::uint64_t(lead[5]) << 16
                                           | std::uint64_t(lead[6]) << 8 | lead[7];
                take(offset, std::min(length, 8 + text));
            } else {
                // Where nothing can be read apart: its lead first.
                take(offset, 8);
            }
        } else {
            take(offset, length);
        }
    }
    // The tables are read where they lie: from the first bytes when those
    // hold them, else apart from the rest (or, where nothing can be read
    // apart, once the first bytes reach the furthest section).
    if (!ends.read && head.size() < extent)
        return extent;
    const auto section = [&](int slot, VQ60Archive& ar) {
        const std::uint32_t offset = be32(std::size_t(slot));
        const std::uint32_t length = be32(std::size_t(slot) + 4);
        if (length == 0 || std::uint64_t(offset) + length > size)
            return false;
        std::span<const BYTE> bytes;
        if (std::uint64_t(offset) + length <= head.size())
            bytes = head.subspan(offset, length);
        else if (ends.read)
            bytes = ends.read(offset, length);
        if (bytes.size() != length)
            return false;
        ar.SetRange(bytes.data(), bytes.size());
        return true;
    };
    // The layer blocks and the pictures the tables place.
    try {
        VQ60Archive ar;
        if (section(VQ60Directory::LayerTable, ar)) {
            const std::uint32_t count = ar.GetStream().ReadLong();
            for (std::uint32_t i = 0; i < count; ++i) {
                LayerStruct record;
                record.serialize(ar);
                take(record.m_blockOffset, record.m_blockLength);
            }
        }
    } catch (const CException&) {
    }
    try {
        VQ60Archive ar;
        if (section(VQ60Directory::BitmapTable, ar)) {
            VQ60Stream& s = ar.GetStream();
            const std::uint32_t count = s.ReadLong();
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t offset = s.ReadLong();
                const std::uint32_t length = s.ReadLong();
                s.Skip(4);
                take(offset, length);
            }
        }
    } catch (const CException&) {
    }
    if (ends.read && !PartsHoldTogether(std::move(parts), extent, problem))
        return std::nullopt;
    return extent;
}

bool ReadVQ60(CSolvaneDoc& doc, std::span<const BYTE> bytes, FileProblem& problem)
{
    if (bytes.empty()) {
        problem = FileProblem(FileProblem::Cause::Empty);
        return false;
    }
    if (bytes.size() > 0xFFFFFFFFu || !IsVQ60FileStart(bytes)) {
        problem = FileProblem(FileProblem::Cause::NotADrawing);
        return false;
    }
    // A drawing cut off inside its header.
    if (bytes.size() < std::size_t(VQ60Header::kSize)) {
        problem = FileProblem(FileProblem::Cause::Damaged);
        problem.m_offset = bytes.size();
        return false;
    }
    VQ60Archive full(nullptr);
    full.m_pDocument = &doc;
    full.m_pPalette = &doc.Tables().m_palette;
    StagedDrawing staged;
    ReadPlace place;
    // The byte where reading found the file wanting: where a read ran past
    // an end, else the start of what was being read.
    const auto damagedAt = [&](const std::uint8_t* at) {
        problem = FileProblem(FileProblem::Cause::Damaged);
        if (!at || at < bytes.data() || at > bytes.data() + bytes.size())
            at = place.at;
        if (at && at >= bytes.data() && at <= bytes.data() + bytes.size())
            problem.m_offset = ULONGLONG(at - bytes.data());
    };
    try {
        VQ60Header header;
        VQ60Archive bare;
        bare.SetRange(bytes.data(), VQ60Header::kSize);
        bare.SerializeHeader(header);
        if (!header.IsValid()) {
            problem = FileProblem(FileProblem::Cause::NotADrawing);
            return false;
        }
        staged = Parse(bytes, doc, full, place);
    } catch (const CNestingException&) {
        problem = FileProblem(FileProblem::Cause::NestedTooDeep);
        return false;
    } catch (const VQ60Error& e) {
        damagedAt(e.m_at);
        return false;
    } catch (const CException&) {
        damagedAt(nullptr);
        return false;
    } catch (const std::bad_alloc&) {
        problem = FileProblem();
        return false;
    }
    try {
        Apply(staged, doc, full);
    } catch (const CException&) {
        problem = FileProblem(FileProblem::Cause::Damaged);
        return false;
    }
    return true;
}

bool ReadVQ60File(CSolvaneDoc& doc, const QString& path, FileProblem& problem)
{
    QByteArray bytes;
    const auto check = [](const FileEnds& ends, FileProblem& refusal) -> std::optional<unsigned long long> {
        if (IsVQ60FileStart(ends.head))
            return VQ60FileExtent(ends, refusal);
        refusal = FileProblem(FileProblem::Cause::NotADrawing);
        return std::nullopt;
    };
    if (!ReadWholeFile(path, bytes, problem, check))
        return false;
    return ReadVQ60(doc, FileBytes(bytes), problem);
}
