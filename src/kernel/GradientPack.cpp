/*
 * Holds a colour gradient as parallel lists of stop positions and colours plus an angle, a centre
 * and a linear-or-radial flag, and compares, stores and paints it. Painting starts in FillRect,
 * which picks the linear or radial fill by the flag; that fill builds its stop list, works out its
 * geometry in pixels and makes one gradient call on the device context. There are two stored
 * forms, one for archives and one packed into bytes for a plain file. Both readers fill a
 * temporary gradient and assign it only after the last field has been read, so a failed read
 * leaves the target as it was.
 */
#include "kernel/GradientPack.h"

#include "platform/Archive.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/File.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Bytes of one stop in both stored forms: a double and an int32.
constexpr ULONGLONG kStopBytes = 12;

// Truncation toward zero that stays in the range of pixel coordinates, and
// gives 0 for what is not a number (a damaged angle or centre).
int TruncatePixel(double v)
{
    constexpr double kLimit = double(1 << 30);
    // NaN must be caught before the clamp, which would pass it through to an undefined conversion
    // to int.
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -kLimit, kLimit));
}

// Infinities become 0 too, because fmod of an infinity is NaN and would spoil everything computed
// from it.
double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

CGradientPack::CGradientPack(const CGradientPack& other) = default;

// Copies field by field, so a new field has to be added here by hand, while the defaulted copy
// constructor picks it up. IsEqual, Empty and the stored forms list the fields as well.
CGradientPack& CGradientPack::operator=(const CGradientPack& other)
{
    if (this != &other) {
        m_bRadial = other.m_bRadial;
        m_positions = other.m_positions;
        m_colors = other.m_colors;
        m_angle = other.m_angle;
        m_centerX = other.m_centerX;
        m_centerY = other.m_centerY;
    }
    return *this;
}

bool CGradientPack::IsEqual(const CGradientPack& other) const
{
    if (this == &other)
        return true;
    // The comparisons are negated so that a NaN on either side counts as different. Angles are
    // compared as plain numbers: 0 and 360 are not equal.
    if (m_bRadial != other.m_bRadial || !(std::fabs(m_angle - other.m_angle) < 0.5) ||
        !(std::fabs(m_centerX - other.m_centerX) < 0.001) || !(std::fabs(m_centerY - other.m_centerY) < 0.001))
        return false;
    if (m_positions.size() != other.m_positions.size() || m_colors.size() != other.m_colors.size())
        return false;
    for (size_t i = 0; i < m_positions.size(); ++i) {
        if (!(std::fabs(m_positions[i] - other.m_positions[i]) < 0.001))
            return false;
    }
    return m_colors == other.m_colors;
}

void CGradientPack::Empty()
{
    m_positions.clear();
    m_positions.shrink_to_fit();
    m_colors.clear();
    m_colors.shrink_to_fit();
    m_bRadial = false;
    m_angle = 0.0;
    m_centerX = 0.0;
    m_centerY = 0.0;
}

int CGradientPack::StopCount() const
{
    // The shorter list decides, so indexing both lists below this count stays in range even if
    // their lengths differ.
    return int(std::min(m_positions.size(), m_colors.size()));
}

// ---- stored forms

CArchive& operator<<(CArchive& ar, const CGradientPack& gradient)
{
    const int n = gradient.StopCount();
    // The flag is a full int here but a single byte in WriteTo, so neither form can be read by the
    // other's reader.
    ar << int(gradient.m_bRadial ? 1 : 0) << n;
    for (int i = 0; i < n; ++i)
        ar << gradient.m_positions[size_t(i)] << int(gradient.m_colors[size_t(i)]);
    ar << gradient.m_angle << gradient.m_centerX << gradient.m_centerY;
    return ar;
}

CArchive& operator>>(CArchive& ar, CGradientPack& gradient)
{
    int radial = 0;
    int n = 0;
    ar >> radial >> n;
    if (n < 0)
        throw CArchiveException(CArchiveException::genericException, "negative gradient stop count");
    // Comes before the vectors are sized, so a count refused here allocates nothing.
    ar.CheckCount(ULONGLONG(n), kStopBytes);
    CGradientPack read;
    read.m_bRadial = radial != 0;
    read.m_positions.resize(size_t(n));
    read.m_colors.resize(size_t(n));
    for (size_t i = 0; i < size_t(n); ++i) {
        int color = 0;
        ar >> read.m_positions[i] >> color;
        read.m_colors[i] = COLORREF(color);
    }
    ar >> read.m_angle >> read.m_centerX >> read.m_centerY;
    gradient = std::move(read);
    return ar;
}

namespace {

// Appends the value's bytes as they lie in memory. The type at the call fixes the stored width,
// hence the explicit casts in WriteTo.
template <class T>
void Put(QByteArray& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), qsizetype(sizeof v));
}

// Copies with memcpy because the 12-byte stops leave doubles at unaligned addresses. It checks no
// length: the caller must have made sure that enough bytes remain.
template <class T>
T Take(const BYTE*& p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

} // namespace

void CGradientPack::WriteTo(CFile& stream) const
{
    const int n = StopCount();
    QByteArray out;
    // 5 bytes of flag and count, 12 for each stop and 24 for the three closing doubles: two stops
    // take 53 bytes.
    out.reserve(qsizetype(5 + kStopBytes * ULONGLONG(n) + 24));
    Put(out, BYTE(m_bRadial ? 1 : 0));
    Put(out, std::int32_t(n));
    for (int i = 0; i < n; ++i) {
        Put(out, m_positions[size_t(i)]);
        Put(out, std::int32_t(m_colors[size_t(i)]));
    }
    Put(out, m_angle);
    Put(out, m_centerX);
    Put(out, m_centerY);
    stream.Write(out.constData(), UINT(out.size()));
}

// False means too few bytes or a negative count. The gradient is then unchanged, but the stream
// may already have moved past the header.
bool CGradientPack::ReadFrom(CFile& stream)
{
    const ULONGLONG length = stream.GetLength();
    const ULONGLONG position = stream.GetPosition();
    const ULONGLONG left = length > position ? length - position : 0;
    BYTE head[5];
    if (left < sizeof head || stream.Read(head, sizeof head) != sizeof head)
        return false;
    const BYTE* p = head;
    const bool radial = Take<BYTE>(p) != 0;
    const std::int32_t n = Take<std::int32_t>(p);
    // Computed in 64 bits, so the largest count cannot overflow, and a negative one is raised to 0
    // before the unsigned conversion. The size is compared with what the stream still holds before
    // the buffer is allocated.
    const ULONGLONG bodyBytes = kStopBytes * ULONGLONG(std::max(n, 0)) + 24;
    if (n < 0 || bodyBytes > left - sizeof head)
        return false;
    std::vector<BYTE> body(bodyBytes);
    if (stream.Read(body.data(), UINT(bodyBytes)) != bodyBytes)
        return false;
    p = body.data();
    CGradientPack read;
    read.m_bRadial = radial;
    read.m_positions.resize(size_t(n));
    read.m_colors.resize(size_t(n));
    for (size_t i = 0; i < size_t(n); ++i) {
        read.m_positions[i] = Take<double>(p);
        read.m_colors[i] = COLORREF(Take<std::int32_t>(p));
    }
    read.m_angle = Take<double>(p);
    read.m_centerX = Take<double>(p);
    read.m_centerY = Take<double>(p);
    *this = std::move(read);
    return true;
}

// ---- interpolation

void CGradientPack::InterpolationArrays(std::vector<float>& positions, std::vector<COLORREF>& colors) const
{
    positions.clear();
    colors.clear();
    const int n = StopCount();
    if (n < 1)
        return;
    // The result begins at 0 and ends at 1, repeating the outer colours where needed. Stops at
    // 0.25 and 1.0 give 0, 0.25 and 1, the first two in the same colour.
    positions.push_back(0.0f);
    colors.push_back(m_colors[0]);
    for (int i = 0; i < n; ++i) {
        const double position = m_positions[size_t(i)];
        // A first stop exactly at 0 or a last one exactly at 1 is covered by the added ends and
        // would otherwise appear twice.
        if ((i == 0 && position == 0.0) || (i == n - 1 && position == 1.0))
            continue;
        positions.push_back(float(position));
        colors.push_back(m_colors[size_t(i)]);
    }
    positions.push_back(1.0f);
    colors.push_back(m_colors[size_t(n - 1)]);
}

std::vector<GradientStop> CGradientPack::InterpolationStops(int opacity) const
{
    std::vector<float> positions;
    std::vector<COLORREF> colors;
    InterpolationArrays(positions, colors);
    std::vector<GradientStop> stops(positions.size());
    for (size_t i = 0; i < stops.size(); ++i)
        stops[i] = {positions[i], MakeARGB(opacity, colors[i])};
    return stops;
}

// ---- fills

CGradientPack::LinearGeometry CGradientPack::LinearFillGeometry(const RECT& r, double angle)
{
    const double w = double(r.right) - r.left;
    const double h = double(r.bottom) - r.top;
    // Turns the angle so that 90 becomes 0, pointing right. The second fmod lifts negative
    // remainders: -300 gives -30, then 330.
    double e = std::fmod(Finite(angle) + 270.0, 360.0);
    e = std::fmod(e + 360.0, 360.0);
    const double t = std::tan(e * kDegree);

    // The rectangle grown by one pixel on each side, and its middle.
    const double W = w + 2;
    const double H = h + 2;
    const double cx = r.left - 1 + W / 2;
    const double cy = r.top - 1 + H / 2;

    // (K, L): from the middle to the foot of the perpendicular dropped from
    // the corner that the direction leads to.
    double K;
    double L;
    // Horizontal directions are set exactly, since the perpendicular is then vertical and its
    // slope has no finite value.
    if (e == 180.0) {
        K = -W / 2;
        L = 0;
    } else if (e == 0.0) {
        K = W / 2;
        L = 0;
    } else {
        const double o = std::tan((e + 90.0) * kDegree);
        double N;
        double M;
        if (e < 90.0) {
            N = W / 2;
            M = H / 2;
        } else if (e < 180.0) {
            N = -W / 2;
            M = H / 2;
        } else if (e <= 270.0) {
            N = -W / 2;
            M = -H / 2;
        } else {
            N = W / 2;
            M = -H / 2;
        }
        // Crosses the line y = t x with the perpendicular of slope o through the corner (N, M).
        // For angle 45 on a 100 by 20 rectangle, e is 315, the corner (51, -11), t is -1 and o is
        // 1, giving K = 31 and L = -31.
        K = (M - N * o) / (t - o);
        L = K * t;
    }

    LinearGeometry g;
    g.start = {TruncatePixel(cx + K), TruncatePixel(cy + L)};
    g.end = {TruncatePixel(cx - K), TruncatePixel(cy - L)};
    // The ends can lie outside the rectangle, as in that example, where they are 31 pixels above
    // and below the middle, so the painted area grows to include them.
    g.painted.left = std::min({r.left, g.start.x, g.end.x});
    g.painted.top = std::min({r.top, g.start.y, g.end.y});
    g.painted.right = std::max({r.right, g.start.x, g.end.x});
    g.painted.bottom = std::max({r.bottom, g.start.y, g.end.y});
    return g;
}

CGradientPack::RadialGeometry CGradientPack::RadialFillGeometry(const RECT& r) const
{
    const double w = double(r.right) - r.left;
    const double h = double(r.bottom) - r.top;
    const double cx = std::clamp(Finite(m_centerX), -100.0, 100.0);
    const double cy = std::clamp(Finite(m_centerY), -100.0, 100.0);
    // The centre is a fraction of the size measured from the middle, so this is the distance to
    // the farthest corner and the circle covers the whole rectangle. For 100 by 100 at the origin,
    // centred, the radius is 70.7, the margin 3 and the circle runs from -23 to 124.
    const double radius = std::hypot((std::fabs(cy) + 0.5) * h, (std::fabs(cx) + 0.5) * w);
    const int margin = TruncatePixel(radius * 0.05);
    const int x0 = TruncatePixel((cx + 0.5) * w + r.left - radius - margin);
    const int y0 = TruncatePixel((cy + 0.5) * h + r.top - radius - margin);
    const int side = TruncatePixel(2.0 * margin + 2.0 * radius);

    RadialGeometry g;
    g.circle = {x0, y0, TruncatePixel(double(x0) + side), TruncatePixel(double(y0) + side)};
    g.centre = {TruncatePixel(x0 + side / 2.0), TruncatePixel(y0 + side / 2.0)};
    return g;
}

void CGradientPack::FillRect(CDC& dc, const RECT& rect, int opacity) const
{
    if (m_bRadial)
        FillRadial(dc, rect, opacity);
    else
        FillLinear(dc, rect, m_angle, opacity);
}

void CGradientPack::FillRectOnDC(CDC* dc, const RECT& rect, int opacity) const
{
    if (dc)
        FillRect(*dc, rect, opacity);
}

void CGradientPack::FillLinear(CDC& dc, const RECT& rect, double angle, int opacity) const
{
    // Only the low eight bits of the opacity count here, so 256 acts as 0; the radial fill clamps
    // it to 255.
    const std::vector<GradientStop> stops = InterpolationStops(opacity & 0xFF);
    if (stops.empty())
        return;
    const LinearGeometry g = LinearFillGeometry(rect, angle);
    dc.FillRectLinearGradient(g.painted, g.start, g.end, stops.data(), int(stops.size()));
}

void CGradientPack::FillLinearOnDC(CDC* dc, const RECT& rect, double angle, int opacity) const
{
    if (dc)
        FillLinear(*dc, rect, angle, opacity);
}

void CGradientPack::FillRadial(CDC& dc, const RECT& rect, int opacity) const
{
    const std::vector<GradientStop> stops = InterpolationStops(std::clamp(opacity, 0, 255));
    if (stops.empty())
        return;
    const RadialGeometry g = RadialFillGeometry(rect);
    dc.FillCirclePathGradient(g.circle, g.centre, rect, stops.data(), int(stops.size()));
}

HGDIOBJ CGradientPack::CreateBitmap(int opacity) const
{
    constexpr int kSide = 32;
    QImage image(kSide, kSide, QImage::Format_RGB32);
    // The white ground shows through when the opacity is below 255, and is all that remains for a
    // gradient without stops.
    image.fill(Qt::white);
    {
        // The inner scope ends the device context's life before the image is turned into a bitmap.
        CDC dc(image);
        FillRect(dc, RECT{0, 0, kSide, kSide}, opacity);
    }
    CBitmap bitmap;
    if (!bitmap.CreateFromImage(image))
        return {};
    // Detaching lets the handle outlive the local bitmap object; the caller takes it over.
    return bitmap.Detach();
}
