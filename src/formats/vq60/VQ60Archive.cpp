/*
 * Moves the values and records of a .vq60 drawing between memory and file, and converts those
 * records to and from the document's patterns, paints, fonts and dimension settings. On storing, a
 * value goes through Move, PutUnsigned and Put to the file; on loading, it comes from m_stream,
 * whose range LoadSection sets to one section. The scaled methods also apply the ratio given to
 * SetScale, so that ratio must be set before they run. Storing a paint or a text style can add an
 * own bitmap or a font to the lists reached through Tables(), so those lists are complete only
 * after the last such call.
 */
#include "formats/vq60/VQ60Archive.h"

#include "formats/vq60/ReportRecords.h"
#include "formats/vq60/ShapeRecords.h"
#include "formats/vq60/VQ60Conversions.h"
#include "formats/vq60/VQ60Header.h"
#include "formats/vq60/VQ60PatternTable.h"

#include "document/FactoryTables.h"
#include "document/VersionDoc.h"
#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "kernel/FillModel.h"
#include "kernel/GradientPack.h"
#include "kernel/PackedDIB.h"
#include "kernel/PackedItem.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "kernel/TextParams.h"
#include "platform/Dib.h"
#include "platform/DibSection.h"
#include "platform/File.h"
#include "platform/Font.h"
#include "platform/NoCoverage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <type_traits>

using namespace formatVQ60;

// A file makes this a storing archive. A null pointer makes it a loading one, whose values come
// from m_stream; GetPosition, Seek and Put then throw.
VQ60Archive::VQ60Archive(CFile* file)
    : m_pOwner(this), m_pFile(file), m_bStoring(file != nullptr)
{
    m_stream.m_pOwner = this;
}

VQ60Archive::VQ60Archive()
{
    m_stream.m_pOwner = this;
}

// The position in the file being written, not the place reached in m_stream.
ULONGLONG VQ60Archive::GetPosition() const
{
    if (!m_pFile)
        throw CInvalidArgException("archive has no file");
    return m_pFile->GetPosition();
}

void VQ60Archive::Seek(ULONGLONG position)
{
    if (!m_pFile)
        throw CInvalidArgException("archive has no file");
    m_pFile->Seek(LONGLONG(position), CFile::begin);
}

// Sets the ratio for the scaled methods. Neither number may be 0: storing divides by the numerator
// and loading by the denominator. Values moved earlier are not touched, so a change in the middle
// of a record scales its fields differently.
void VQ60Archive::SetScale(std::int32_t numerator, std::int32_t denominator)
{
    m_scaleNumerator = numerator;
    m_scaleDenominator = denominator;
}

// Called for every value written; its tests are the same whatever the
// drawing, so it goes without the fuzzers' instrumentation, as the memory
// file's Write does.
SOLVANE_NO_COVERAGE void VQ60Archive::Put(const void* bytes, std::size_t n)
{
    if (!m_pFile)
        throw CInvalidArgException("archive has no file");
    // The count is cast to the file's 32-bit UINT below, so a larger block is refused rather than
    // cut short.
    if (n > 0xFFFFFFFFu)
        throw CInvalidArgException("block too large to write");
    m_pFile->Write(bytes, UINT(n));
}

// Big-endian while the swap flag is set, else in the processor's own
// (little-endian) order. (Without the fuzzers' instrumentation, as Put.)
SOLVANE_NO_COVERAGE void VQ60Archive::PutUnsigned(std::uint64_t v, std::size_t size)
{
    // Room for the widest value, so size must be at most 8.
    std::uint8_t bytes[8];
    // Example for two bytes of 0x1234 with the swap flag set: the 64-bit reversal gives
    // 0x3412000000000000, the shift by 48 gives 0x3412, and the copy puts 12 34 in the file. A
    // size of 0 is kept out of the swap because it would shift by 64, which is undefined.
    if constexpr (std::endian::native == std::endian::little) {
        // The low size bytes, reversed first when big-endian: one copy
        // rather than a loop over the bytes.
        if (m_stream.m_bSwap && size > 0)
            v = __builtin_bswap64(v) >> (64 - 8 * size);
        // In little-endian memory the low bytes of v come first, so copying from its start takes
        // the wanted ones.
        std::memcpy(bytes, &v, size);
    } else {
        for (std::size_t i = 0; i < size; ++i) {
            // For four bytes the shifts run 24, 16, 8, 0 when swapping and 0, 8, 16, 24 when not,
            // so the result does not depend on the processor's own order.
            const std::size_t shift = m_stream.m_bSwap ? 8 * (size - 1 - i) : 8 * i;
            bytes[i] = std::uint8_t(v >> shift);
        }
    }
    Put(bytes, size);
}

template <class T> void VQ60Archive::Move(T& v)
{
    // Both directions of the plain values meet here, and the type of the field alone decides how
    // many bytes move. Changing a member's type in a record therefore changes the file layout.
    static_assert(std::is_arithmetic_v<T>);
    if constexpr (sizeof(T) == 1) {
        if (m_bStoring)
            Put(&v, 1);
        else
            v = T(m_stream.ReadByte());
    } else {
        using U = std::conditional_t<sizeof(T) == 2, std::uint16_t,
                   std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
        if (m_bStoring) {
            // The bit pattern is moved, not the number converted, so floats and doubles come back
            // exactly as they were, and signed values keep their sign.
            PutUnsigned(std::bit_cast<U>(v), sizeof(T));
        } else {
            U u;
            if constexpr (sizeof(T) == 2)
                u = m_stream.ReadShort();
            else if constexpr (sizeof(T) == 4)
                u = m_stream.ReadLong();
            else
                u = m_stream.ReadQuad();
            v = std::bit_cast<T>(u);
        }
    }
}

void VQ60Archive::SerializeByte(std::uint8_t& v) { Move(v); }
void VQ60Archive::SerializeShort(std::uint16_t& v) { Move(v); }
void VQ60Archive::SerializeShort(std::int16_t& v) { Move(v); }
void VQ60Archive::SerializeLong(std::uint32_t& v) { Move(v); }
void VQ60Archive::SerializeLong(std::int32_t& v) { Move(v); }
void VQ60Archive::SerializeFloat(float& v) { Move(v); }
void VQ60Archive::SerializeDouble(double& v) { Move(v); }
void VQ60Archive::SerializeInt64(std::uint64_t& v) { Move(v); }
void VQ60Archive::SerializeInt64(std::int64_t& v) { Move(v); }

// The multiplication comes first; f32 values are scaled in single precision.
void VQ60Archive::SerializeScaledFloat(float& v)
{
    const float numerator = float(m_scaleNumerator);
    const float denominator = float(m_scaleDenominator);
    if (m_bStoring) {
        // With a scale of 2 to 1, a value of 10 is stored as 1 * 10 / 2 = 5 and loaded as 2 * 5 /
        // 1 = 10. The result goes into a local so that storing leaves the caller's value unscaled.
        float stored = (denominator * v) / numerator;
        Move(stored);
    } else {
        Move(v);
        v = (numerator * v) / denominator;
    }
}

void VQ60Archive::SerializeScaledDouble(double& v)
{
    const double numerator = double(m_scaleNumerator);
    const double denominator = double(m_scaleDenominator);
    if (m_bStoring) {
        // As in the float version, the caller's value must survive storing, hence the local.
        double stored = (denominator * v) / numerator;
        Move(stored);
    } else {
        Move(v);
        v = (numerator * v) / denominator;
    }
}

void VQ60Archive::SerializeScaledPoint(PhPoint3& p)
{
    // The file holds the vertical coordinate first, then the horizontal one. Rectangles likewise
    // go top, left, bottom, right.
    SerializeScaledDouble(p.y);
    SerializeScaledDouble(p.x);
    SerializeScaledDouble(p.z);
}

void VQ60Archive::SerializeScaledRect(PhDRect& r)
{
    SerializeScaledDouble(r.top);
    SerializeScaledDouble(r.left);
    SerializeScaledDouble(r.bottom);
    SerializeScaledDouble(r.right);
}

void VQ60Archive::SerializeShortPair(std::array<std::uint16_t, 2>& pair)
{
    Move(pair[0]);
    Move(pair[1]);
}

void VQ60Archive::SerializeShortRect(PhShortRect& r)
{
    Move(r.top);
    Move(r.left);
    Move(r.bottom);
    Move(r.right);
}

void VQ60Archive::SerializeLongPair(std::array<std::uint32_t, 2>& pair)
{
    Move(pair[0]);
    Move(pair[1]);
}

void VQ60Archive::SerializeRGB16(PhRGB& c)
{
    Move(c.red);
    Move(c.green);
    Move(c.blue);
}

void VQ60Archive::SerializeRGBFloat(std::array<float, 3>& c)
{
    for (float& v : c)
        Move(v);
}

void VQ60Archive::SerializeRGBAPos(RGBAPos& stop)
{
    Move(stop.red);
    Move(stop.green);
    Move(stop.blue);
    Move(stop.alpha);
    Move(stop.position);
}

void VQ60Archive::SerializeDDBPoint(DDBPoint& p)
{
    SerializeScaledPoint(p.pt);
    Move(p.value);
    Move(p.kind);
    Move(p.flag);
    Move(p.value2);
}

void VQ60Archive::SerializeTextScript(PhVQTextScript& run)
{
    run.serialize(*this);
}

void VQ60Archive::SerializeColor(PhColor& c)
{
    Move(c.red);
    Move(c.green);
    Move(c.blue);
    Move(c.alpha);
    Move(c.kind);
    Move(c.index);
    Move(c.reserved);
}

void VQ60Archive::SerializePen(PhPen& pen)
{
    SerializeColor(pen.color);
    // The pen's width is moved as it stands, whereas the width of a parallel attribute goes
    // through the scale.
    Move(pen.width);
    Move(pen.startMark);
    Move(pen.endMark);
    Move(pen.position);
    SerializeBytes(pen.dash.data(), pen.dash.size());
    Move(pen.reserved);
}

void VQ60Archive::SerializeParallelAttr(PhParallelAttr& attr)
{
    SerializeColor(attr.color);
    SerializeScaledDouble(attr.width);
    SerializeBytes(attr.settings.data(), attr.settings.size());
    Move(attr.reserved);
}

void VQ60Archive::SerializeDimStandard(PhDimStandard& s)
{
    Move(s.metric);
    Move(s.reserved);
    Move(s.reserved2);
    SerializeScaledDouble(s.witnessExtension);
    SerializeScaledDouble(s.witnessGap);
    SerializeScaledDouble(s.textGap);
    SerializeScaledDouble(s.leaderLength);
    SerializeScaledDouble(s.outsideLength);
    // These two are ratios, not lengths, so they bypass the scale that the fields around them go
    // through.
    Move(s.toleranceTextScale);
    Move(s.toleranceSpaceScale);
    SerializeScaledDouble(s.centreLength);
    SerializeScaledDouble(s.centreGap);
    SerializeScaledDouble(s.centreExtension);
}

void VQ60Archive::SerializeDimFormat(PhDimFormat& f)
{
    Move(f.type);
    Move(f.textCentred);
    Move(f.textFramed);
    Move(f.witnessLines);
    Move(f.labelShown);
    Move(f.arrowsInside);
    Move(f.reserved);
    Move(f.textDisplay);
    Move(f.leader);
    Move(f.rdSymbol);
    Move(f.toleranceKind);
    SerializeScaledDouble(f.tolerance1);
    SerializeScaledDouble(f.tolerance2);
    Move(f.hasLabel);
    Move(f.reserved2);
}

void VQ60Archive::SerializeTextFormat(PhTextFormat& f)
{
    Move(f.fontId);
    Move(f.size);
    Move(f.style);
    Move(f.reserved5);
    Move(f.justification);
    Move(f.verticalAlign);
    Move(f.reserved12);
    Move(f.lineSpacing);
    Move(f.setting20);
    Move(f.reserved24);
    Move(f.reserved25);
    Move(f.reserved26);
    SerializeRGB16(f.color);
    Move(f.reserved34);
    // The margins are the only scaled values of this record; the text size is moved unchanged.
    for (float& margin : f.margins)
        SerializeScaledFloat(margin);
}

void VQ60Archive::SerializeBytes(std::uint8_t* p, std::size_t n)
{
    // Single bytes have no order to reverse, so the block goes through whole, whatever the swap
    // flag says.
    if (m_bStoring)
        Put(p, n);
    else
        m_stream.ReadBytes(p, n);
}

void VQ60Archive::SerializeShorts(std::uint16_t* p, std::size_t n)
{
    if (!m_bStoring) {
        m_stream.ReadShorts(p, n);
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        // In runs through a buffer: one write for many values.
        std::uint16_t run[64];
        // With 150 values the runs are 64, 64 and 22. Swapping happens in the buffer, so the
        // caller's array keeps its own byte order.
        while (n > 0) {
            const std::size_t count = std::min(n, std::size(run));
            for (std::size_t i = 0; i < count; ++i)
                run[i] = m_stream.m_bSwap ? __builtin_bswap16(p[i]) : p[i];
            Put(run, count * sizeof run[0]);
            p += count;
            n -= count;
        }
    } else {
        for (std::size_t i = 0; i < n; ++i)
            Move(p[i]);
    }
}

void VQ60Archive::SerializeLongs(std::uint32_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        Move(p[i]);
}

void VQ60Archive::SerializeInt64s(std::uint64_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        Move(p[i]);
}

// A count read from a file is believed only as far as the bytes left can
// hold that many elements of fileSize bytes each.
template <class T> void VQ60Archive::SizeForLoad(std::vector<T>& a, std::uint64_t count, std::size_t fileSize)
{
    // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 100 bytes
    // left and 32 bytes per element, 100 / 32 = 3 elements are the most accepted. The size must be
    // that of an element in the file, which may differ from its size in memory.
    if (count > m_stream.Remaining() / fileSize)
        throw VQ60Error();
    // Clearing first makes all elements new ones, so nothing of the vector's earlier contents
    // remains in them.
    a.clear();
    a.resize(std::size_t(count));
}

template <class T> void VQ60Archive::CheckForStore(const std::vector<T>& a, std::uint64_t count) const
{
    // More elements than the count are accepted; just the first count of them are then written.
    if (count > a.size())
        throw CInvalidArgException("array holds fewer elements than its count");
}

void VQ60Archive::SerializeBytes(std::vector<std::uint8_t>& a, std::uint64_t count)
{
    if (m_bStoring)
        CheckForStore(a, count);
    else
        SizeForLoad(a, count, 1);
    // Calls the pointer overload, which does no checking of its own, so the test above has to come
    // first.
    SerializeBytes(a.data(), std::size_t(count));
}

void VQ60Archive::SerializeShorts(std::vector<std::uint16_t>& a, std::uint64_t count)
{
    if (m_bStoring)
        CheckForStore(a, count);
    else
        SizeForLoad(a, count, 2);
    SerializeShorts(a.data(), std::size_t(count));
}

void VQ60Archive::SerializeLongs(std::vector<std::uint32_t>& a, std::uint64_t count)
{
    if (m_bStoring)
        CheckForStore(a, count);
    else
        SizeForLoad(a, count, 4);
    SerializeLongs(a.data(), std::size_t(count));
}

void VQ60Archive::SerializeInt64s(std::vector<std::uint64_t>& a, std::uint64_t count)
{
    if (m_bStoring)
        CheckForStore(a, count);
    else
        SizeForLoad(a, count, 8);
    SerializeInt64s(a.data(), std::size_t(count));
}

void VQ60Archive::SerializeDDBPoints(std::vector<DDBPoint>& a, std::uint64_t count)
{
    // The number passed to SizeForLoad is the file size of one point: three doubles make 24 bytes
    // and the four small fields the other 8.
    if (m_bStoring)
        CheckForStore(a, count);
    else
        SizeForLoad(a, count, 32);
    for (std::size_t i = 0; i < count; ++i)
        SerializeDDBPoint(a[i]);
}

void VQ60Archive::SerializeTextScripts(std::vector<PhVQTextScript>& a, std::uint64_t count)
{
    if (m_bStoring)
        CheckForStore(a, count);
    else
        SizeForLoad(a, count, 20);
    for (std::size_t i = 0; i < count; ++i)
        SerializeTextScript(a[i]);
}

void VQ60Archive::SerializeRGBAPosArray(std::vector<RGBAPos>& a, std::uint64_t count)
{
    if (m_bStoring)
        CheckForStore(a, count);
    else
        SizeForLoad(a, count, 20);
    for (std::size_t i = 0; i < count; ++i)
        SerializeRGBAPos(a[i]);
}

void VQ60Archive::SerializeRowInfos(std::vector<PhReportRowInfo>& a, std::uint64_t count)
{
    if (m_bStoring)
        CheckForStore(a, count);
    else
        SizeForLoad(a, count, 8);
    for (std::size_t i = 0; i < count; ++i)
        a[i].serialize(*this);
}

void VQ60Archive::SerializeStringArray(std::vector<CString>& a, std::uint64_t count)
{
    if (m_bStoring)
        CheckForStore(a, count);
    else
        SizeForLoad(a, count, 4);   // each at least its length word
    for (std::size_t i = 0; i < count; ++i)
        SerializeString(a[i]);
}

void VQ60Archive::PutString(const CString& s)
{
    if (!m_bStoring)
        throw CInvalidArgException("archive is not storing");
    // The length is written high byte first whatever the swap flag says: 300 becomes 00 00 01 2C.
    // The bytes of the string follow without a terminator.
    const std::uint32_t length = std::uint32_t(s.size());
    const std::uint8_t bytes[4] = {std::uint8_t(length >> 24), std::uint8_t(length >> 16),
                                   std::uint8_t(length >> 8), std::uint8_t(length)};
    Put(bytes, 4);
    Put(s.data(), length);
}

void VQ60Archive::SerializeString(CString& s)
{
    if (m_bStoring) {
        PutString(s);
    } else {
        const std::uint32_t length = m_stream.ReadLong();
        s = m_stream.ReadString(length);
    }
}

void VQ60Archive::SerializeText(CString& s, std::uint64_t length)
{
    if (m_bStoring) {
        // No length goes out with the text: the caller moves it as a field of its own, and it may
        // be smaller than the string, in which case just the leading bytes are written.
        if (length > s.size())
            throw CInvalidArgException("text holds fewer bytes than its length");
        Put(s.data(), std::size_t(length));
    } else {
        if (length > m_stream.Remaining())
            throw VQ60Error();
        s = m_stream.ReadString(std::size_t(length));
    }
}

void VQ60Archive::SerializePString(CString& s)
{
    if (m_bStoring) {
        // One byte holds the length, so it is taken modulo 256 and the same number of bytes is
        // written. A string of 300 bytes gives the length 44 and its first 44 bytes, which keeps
        // the length in step with what follows it.
        const std::uint8_t length = std::uint8_t(s.size() % 256);
        Put(&length, 1);
        Put(s.data(), length);
    } else {
        const std::uint8_t length = m_stream.ReadByte();
        s = m_stream.ReadString(length);
    }
}

// In offset order: the values at 776 and 778 land at their own offsets
// whichever way the header is moved.
void VQ60Archive::SerializeHeader(VQ60Header& h)
{
    // The scale in force is the one set before the call. Moving the header's own scaleIndex does
    // not change it, so the lengths further down still use the earlier ratio.
    Move(h.magic);
    Move(h.version);
    Move(h.fileType);
    Move(h.creator);
    SerializeShortRect(h.pageRect);
    Move(h.pagesDown);
    Move(h.pagesAcross);
    Move(h.unitCode);
    Move(h.lengthPrecision);
    Move(h.angleCode);
    Move(h.anglePrecision);
    Move(h.resolutionWritten);
    Move(h.resolution);
    Move(h.scaleIndex);
    Move(h.constant38);
    SerializeDimStandard(h.englishStandard);
    SerializeDimStandard(h.metricStandard);
    for (PhDimFormat& f : h.englishFormats)
        SerializeDimFormat(f);
    for (PhDimFormat& f : h.metricFormats)
        SerializeDimFormat(f);
    SerializeScaledPoint(h.origin);
    SerializeColor(h.fill);
    SerializePen(h.pen);
    SerializeTextFormat(h.textFormat);
    SerializeParallelAttr(h.parallel);
    Move(h.viewPositionV);
    Move(h.viewPositionH);
    Move(h.value702);
    Move(h.value706);
    Move(h.pageOptions);
    Move(h.value712);
    Move(h.value714);
    Move(h.value716);
    Move(h.gridShown);
    Move(h.flagC);
    Move(h.rulersShown);
    Move(h.snapToObject);
    Move(h.flagD);
    Move(h.pageBreaksHidden);
    SerializeBytes(h.values723.data(), h.values723.size());
    Move(h.value726);
    Move(h.value728);
    Move(h.previousZoom);
    Move(h.filletRadius);
    Move(h.filletTrim);
    Move(h.filletArc);
    Move(h.chamferLength1);
    Move(h.chamferLength2);
    Move(h.chamferTrim);
    Move(h.value752);
    Move(h.value754);
    SerializeBytes(h.values756.data(), h.values756.size());
    Move(h.value762);
    Move(h.value764);
    Move(h.value768);
    Move(h.scrollV);
    Move(h.scrollH);
    Move(h.zoomFactor);
    SerializeBytes(h.reserved.data(), h.reserved.size());
}

void VQ60Archive::SerializeDirectory(VQ60Directory& directory)
{
    // Each slot is an offset followed by a length, the pair that LoadSection reads back from a
    // slot's place in the file.
    for (auto& slot : directory.descriptors) {
        Move(slot.offset);
        Move(slot.length);
    }
}

bool VQ60Archive::LoadSection(std::span<const std::uint8_t> file, int slotOffset)
{
    // A descriptor takes 8 bytes, so in a file of 100 bytes a slot at 96 is refused, since 96 + 8
    // = 104. The position reported with the error is clamped to the file: a slot at 200 reports
    // its end, a negative one its start.
    if (slotOffset < 0 || std::size_t(slotOffset) + 8 > file.size())
        throw VQ60Error("error", file.data() + std::min(file.size(), std::size_t(std::max(slotOffset, 0))));
    // A stream of its own reads the descriptor, so m_stream keeps its earlier range until the new
    // section has passed the checks.
    VQ60Stream descriptor;
    descriptor.SetRange(file.data() + slotOffset, 8);
    const std::uint32_t offset = descriptor.ReadLong();
    const std::uint32_t length = descriptor.ReadLong();
    // An empty section is no error: the caller is told there is nothing to read and must not go on
    // reading from m_stream, which still has its previous range.
    if (length == 0)
        return false;
    // The sum is made in 64 bits. In 32 bits an offset of 0xFFFFFFF0 with a length of 0x20 would
    // wrap to 0x10 and pass.
    if (std::uint64_t(offset) + length > file.size())
        throw VQ60Error("error", file.data() + slotOffset);
    m_stream.SetRange(file.data() + offset, length);
    return true;
}

namespace {

// The factory patterns as a table holds them (their RGBA pixels) and as
// reading packs those pixels (a 32-bit block and its hash), made once and
// kept for the life of the process like the factory patterns themselves.
// A drawing's table nearly always begins with the factory patterns: an entry
// read equal to its factory pattern shares this block, and a factory block
// written (the one a new drawing shares, or this one) writes these pixels,
// so neither converts nor allocates per entry. The bytes are the same.
struct FactoryPatternForm {
    // These fields keep their empty defaults if the pattern's block could not be made, and
    // FactoryFormOfPixels then passes the form over.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
    CPackedDIB read;
    DWORD hash = 0;
};

// The forms are found in two ways: by table position when loading, and by block when storing.
struct FactoryPatternForms {
    std::array<FactoryPatternForm, kFactoryPatternCount> forms;
    // Every block that holds a factory pattern, in address order, with the
    // pattern's number.
    std::vector<std::pair<HGLOBAL, int>> blocks;
};

bool ByBlock(const std::pair<HGLOBAL, int>& a, const std::pair<HGLOBAL, int>& b)
{
    // std::less gives a total order even for pointers into unrelated blocks, where the plain
    // operator need not. The pattern number takes no part, so a search may pass any number with
    // its block.
    return std::less<HGLOBAL>()(a.first, b.first);
}

const FactoryPatternForms& FactoryForms()
{
    // The static local is filled once, on the first call, even if several threads arrive together.
    // It is never deleted, so blocks shared from it outlast the documents that hold them.
    static const auto* made = [] {
        auto* all = new FactoryPatternForms;
        for (int i = 0; i < kFactoryPatternCount; ++i) {
            FactoryPatternForm& form = all->forms[std::size_t(i)];
            const Dib factory = FactoryPatternDib(i);
            const auto width = std::uint32_t(factory.Width());
            const auto height = std::uint32_t(factory.Height());
            const std::vector<std::uint8_t> pixels = PatternPixelsFromDib(factory);
            // The pixels are turned back into a bitmap just as LoadBitmapPattern does it, so the
            // block and hash kept here are those that a separate load of the same pixels would
            // produce.
            const Dib read = DibFromPatternPixels(width, height, pixels);
            // A form without a block stays empty and neither of its blocks is listed, so this
            // pattern takes the ordinary path in both directions.
            if (!form.read.SetFromDib(read))
                continue;
            form.width = width;
            form.height = height;
            form.pixels = pixels;
            form.hash = HashBitmapPixels(read);
            all->blocks.emplace_back(form.read.GetBlock(), i);
            // Up to two blocks lead to the same number: the one made here for loading and the one
            // in the factory table.
            if (HGLOBAL shared = FactoryPatterns()[std::size_t(i)].packed.GetBlock())
                all->blocks.emplace_back(shared, i);
        }
        // The binary search in FactoryFormOfBlock needs this order.
        std::sort(all->blocks.begin(), all->blocks.end(), ByBlock);
        return all;
    }();
    return *made;
}

// The factory pattern a block is, when it is one of the factory blocks.
const FactoryPatternForm* FactoryFormOfBlock(HGLOBAL block)
{
    const FactoryPatternForms& all = FactoryForms();
    const auto at = std::lower_bound(all.blocks.begin(), all.blocks.end(), std::pair<HGLOBAL, int>(block, -1), ByBlock);
    // The search stops at the first block not below the one sought, which may be a different one,
    // so equality still has to be tested.
    return at != all.blocks.end() && at->first == block ? &all.forms[std::size_t(at->second)] : nullptr;
}

// The factory pattern of that number, when the element's pixels are exactly
// it.
const FactoryPatternForm* FactoryFormOfPixels(int index, const PhBitmapPattern& element)
{
    // Positions past the factory patterns are ordinary; they have no form to compare with.
    if (index < 0 || index >= kFactoryPatternCount)
        return nullptr;
    const FactoryPatternForm& form = FactoryForms().forms[std::size_t(index)];
    // The order matters: the pixel size is checked before the comparison so that it cannot run
    // past the element's bytes. Bytes beyond the form's own count are ignored. An element equal to
    // a factory pattern of another number does not match.
    if (form.pixels.empty() || element.width != form.width || element.height != form.height ||
        element.pixels.size() < form.pixels.size() ||
        std::memcmp(element.pixels.data(), form.pixels.data(), form.pixels.size()) != 0)
        return nullptr;
    return &form;
}

} // namespace

void VQ60Archive::WriteBitmapPattern(const Dib& bitmap)
{
    WriteBitmapPixels(std::uint32_t(bitmap.Width()), std::uint32_t(bitmap.Height()), PatternPixelsFromDib(bitmap));
}

// Writes the body of a bitmap element and is meant for a storing archive, since Move would read on
// a loading one. Width and height are taken by value because Move needs variables it can refer to.
void VQ60Archive::WriteBitmapPixels(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels)
{
    std::uint32_t bitsPerComponent = 8;
    float resolution = 0;
    Move(bitsPerComponent);
    Move(width);
    Move(height);
    Move(resolution);
    // Pixel bytes as they stand, never reversed.
    Put(pixels.data(), pixels.size());
}

// The number of stops is not moved here. The caller must supply it, and on loading the stop array
// refuses a count that the remaining bytes cannot hold.
void VQ60Archive::SerializeGradient(PhGradientPattern& g, std::uint64_t stopCount)
{
    Move(g.angle);
    Move(g.linear);
    Move(g.centreX);
    Move(g.centreY);
    SerializeRGBAPosArray(g.stops, stopCount);
}

void VQ60Archive::WritePattern(const CPackedItem& item)
{
    switch (item.GetKind()) {
    case CPackedItem::kPattern: {
        // The item may have no pattern, so the pointer is tested before its block is looked up. A
        // factory block is written from its stored pixels without being unpacked.
        CPackedDIB* pattern = item.GetPattern();
        if (const FactoryPatternForm* form = pattern ? FactoryFormOfBlock(pattern->GetBlock()) : nullptr) {
            WritePatternElement(kPatternBitmap, [&](VQ60Archive& ar) {
                ar.WriteBitmapPixels(form->width, form->height, form->pixels);
            });
            break;
        }
        Dib bitmap;
        // Without a pattern the bitmap stays as constructed, and an element is still written, so
        // the elements after it keep their places in the table.
        if (pattern)
            pattern->Unpack(bitmap);
        WritePatternElement(kPatternBitmap, [&](VQ60Archive& ar) { ar.WriteBitmapPattern(bitmap); });
        break;
    }
    case CPackedItem::kGradient: {
        // Stands in for a missing gradient, for the same reason as the empty bitmap above.
        const CGradientPack none;
        const CGradientPack* gradient = item.GetGradient();
        WritePatternElement(kPatternGradient, [&](VQ60Archive& ar) { ar.WriteGradientPattern(gradient ? *gradient : none); });
        break;
    }
    default:
        // Thrown before anything of this item has been written.
        throw VQ60Error("unpexpected pattern type");
    }
}

void VQ60Archive::WriteGradientPattern(const CGradientPack& gradient)
{
    PhGradientPattern element;
    element.angle = float(gradient.m_angle);
    // The file's flag is the opposite of the program's: 1 means linear, so a radial gradient
    // stores 0.
    element.linear = gradient.m_bRadial ? 0 : 1;
    // The program measures the centre from the middle, the file from the edge: 0 is stored as 0.5
    // and -0.5 as 0. LoadGradientPattern takes the 0.5 off again.
    element.centreX = float(gradient.m_centerX + 0.5);
    element.centreY = float(gradient.m_centerY + 0.5);
    // The loop below reads a colour and a position for each stop, so both arrays must hold at
    // least StopCount() entries.
    element.stops.resize(std::size_t(gradient.StopCount()));
    for (std::size_t i = 0; i < element.stops.size(); ++i) {
        const COLORREF color = gradient.m_colors[i];
        // Stops are written with full alpha, whatever the top byte of the colour holds.
        element.stops[i] = {ComponentFromByte(GetRValue(color)), ComponentFromByte(GetGValue(color)),
                            ComponentFromByte(GetBValue(color)), 1.0f, float(gradient.m_positions[i])};
    }
    SerializeGradient(element, element.stops.size());
}

namespace {

// Whether a pattern element's bitmap is one the program can hold.
bool IsHoldableBitmap(const PhBitmapPattern& element)
{
    // Zero sides are excluded first because the last test divides by the width. The product is
    // made in 64 bits. A bitmap of 10 by 4 needs 160 bytes: 160 / 4 / 10 = 4 rows pass, while 159
    // bytes give 39 / 10 = 3 and fail.
    return element.width >= 1 && element.height >= 1 && element.width <= std::uint32_t(kMaxDibSide) &&
           element.height <= std::uint32_t(kMaxDibSide) &&
           std::int64_t(element.width) * element.height <= kMaxDibPixels &&
           element.pixels.size() / 4 / element.width >= element.height;
}

bool IsBitmapToLoad(const PhBitmapPattern& element)
{
    return element.bitsPerComponent == 8;
}

} // namespace

void VQ60Archive::LoadBitmapPattern(const PhBitmapPattern& element, CVersionDoc& doc)
{
    // An element of another depth is passed over without an error and takes no slot, packed item
    // or map entry.
    if (!IsBitmapToLoad(element))
        return;
    // The count is also the next free slot, so it must lie within the table before it is used as
    // an index.
    if (doc.Tables().m_patternCount < 0 || doc.Tables().m_patternCount >= CVersionDoc::kTableSize || !IsHoldableBitmap(element))
        throw VQ60Error();
    const int index = doc.Tables().m_patternCount;
    // Only the factory pattern with this same slot number is compared, which fits a table that
    // begins with the factory patterns in their order.
    if (const FactoryPatternForm* form = FactoryFormOfPixels(index, element)) {
        doc.Tables().m_patterns[std::size_t(index)].Share(form->read.GetBlock());
        doc.Tables().m_patternHashes[std::size_t(index)] = form->hash;
    } else {
        const Dib bitmap = DibFromPatternPixels(element.width, element.height, element.pixels);
        // A failure here throws before the count is raised, so the slot never counts as filled.
        if (!doc.Tables().m_patterns[std::size_t(index)].SetFromDib(bitmap))
            throw VQ60Error();
        doc.Tables().m_patternHashes[std::size_t(index)] = HashBitmapPixels(bitmap);
    }
    CPackedItem item;
    item.SetKind(CPackedItem::kPattern);
    // The item refers to the slot by table and number. Bitmaps and gradients share the one list of
    // items, in file order, though each kind numbers its own slots.
    item.SetTableEntry(&doc.Tables(), index);
    doc.Tables().m_packedItems.push_back(std::move(item));
    ++doc.Tables().m_patternCount;
    // This map belongs to the archive's tables, not the document's. It gains one entry for each
    // bitmap loaded; gradients add none.
    Tables().m_patternMap.push_back(std::uint16_t(index));
}

void VQ60Archive::LoadGradientPattern(const PhGradientPattern& element, CVersionDoc& doc)
{
    if (doc.Tables().m_gradientCount < 0 || doc.Tables().m_gradientCount >= CVersionDoc::kTableSize)
        throw VQ60Error();
    const int index = doc.Tables().m_gradientCount;
    CGradientPack& gradient = doc.Tables().m_gradients[std::size_t(index)];
    // The slot may still hold the stops of an earlier gradient, and the loop below appends.
    gradient.Empty();
    // Any nonzero value in the file counts as linear.
    gradient.m_bRadial = element.linear == 0;
    gradient.m_centerX = double(element.centreX) - 0.5;
    gradient.m_centerY = double(element.centreY) - 0.5;
    gradient.m_angle = element.angle;
    gradient.m_colors.reserve(element.stops.size());
    gradient.m_positions.reserve(element.stops.size());
    for (const RGBAPos& stop : element.stops) {
        // RGB leaves the top byte 0, and the mask sets it to 255: pure red becomes 0xFF0000FF. The
        // alpha of the stop is not carried over.
        gradient.m_colors.push_back(0xFF000000u | RGB(ByteFromComponent(stop.red), ByteFromComponent(stop.green),
                                                      ByteFromComponent(stop.blue)));
        gradient.m_positions.push_back(stop.position);
    }
    CPackedItem item;
    item.SetKind(CPackedItem::kGradient);
    item.SetTableEntry(&doc.Tables(), index);
    doc.Tables().m_packedItems.push_back(std::move(item));
    ++doc.Tables().m_gradientCount;
}

void VQ60Archive::LoadPatterns(const VQ60PatternTable& table, CVersionDoc& doc)
{
    // A first pass judges the whole table before the document is touched, so a table refused here
    // leaves the existing patterns as they were.
    int bitmaps = 0;
    int gradients = 0;
    for (const auto& element : table.elements) {
        if (const auto* bitmap = std::get_if<PhBitmapPattern>(&element)) {
            // Bitmaps that will be passed over are neither checked nor counted. The others must be
            // holdable and fit the table, which keeps the second pass within its slots.
            if (IsBitmapToLoad(*bitmap) && (!IsHoldableBitmap(*bitmap) || ++bitmaps > CVersionDoc::kTableSize))
                throw VQ60Error();
        } else if (++gradients > CVersionDoc::kTableSize) {
            throw VQ60Error();
        }
    }
    // Zeroed counts make loading start again at slot 0 and overwrite the old entries one by one.
    // The slots themselves are not emptied here.
    doc.Tables().m_packedItems.clear();
    doc.Tables().m_patternCount = 0;
    doc.Tables().m_gradientCount = 0;
    Tables().m_patternMap.clear();
    // The order of the file is kept, since it decides the slot numbers and the order of the packed
    // items.
    for (const auto& element : table.elements) {
        if (const auto* bitmap = std::get_if<PhBitmapPattern>(&element))
            LoadBitmapPattern(*bitmap, doc);
        else
            LoadGradientPattern(std::get<PhGradientPattern>(element), doc);
    }
}

// Returns the font's position in the lists, adding the font if it is new, so ids start at 0 and an
// id once given stays valid. The same face with two character sets gets two ids.
int VQ60Archive::FontId(const CString& face, std::uint8_t charSet)
{
    VQ60Archive& tables = Tables();
    for (std::size_t i = 0; i < tables.m_fontFaces.size(); ++i) {
        if (tables.m_fontFaces[i] == face && tables.m_fontCharSets[i] == charSet)
            return int(i);
    }
    // The two lists run in parallel: a face and its character set share one index, so both must
    // grow together.
    tables.m_fontFaces.push_back(face);
    tables.m_fontCharSets.push_back(charSet);
    return int(tables.m_fontFaces.size() - 1);
}

namespace {

// The paint of a pen or a fill as a colour record's kind, colour or pattern
// number and alpha.
template <class Model>
void LoadPaint(const PhColor& record, Model& model)
{
    // A target that owns a bitmap lets it go before it takes other paint.
    if (model.m_kind == kPaintBitmap) {
        // This has to happen while m_kind still says the target owns a bitmap. Clearing the value
        // afterwards keeps the old handle from being taken for a colour or a number.
        model.DeletePattern();
        model.m_value = 0;
    }
    // Just the low byte carries the kind; higher bits in the file are ignored.
    const BYTE kind = BYTE(record.kind & 0xFF);
    switch (kind) {
    case kPaintColor:
        model.m_kind = kPaintColor;
        model.m_value = std::int32_t(ColorFromComponents(record));
        break;
    case kPaintPattern:
        model.m_kind = kPaintPattern;
        // Numbers in the file start at 1: 1 becomes 0, and a 0 in the file becomes -1.
        model.m_value = std::int32_t(record.index - 1);
        break;
    default:
        // Own bitmaps are never taken from a file (their number would name
        // some other record's bitmap), and other kinds mean nothing here.
        model.m_kind = kPaintNone;
        // The value is left alone, as it means nothing without a paint.
        break;
    }
    // The opacity is taken over for all kinds, including no paint.
    model.m_opacity = ByteFromComponent(record.alpha);
}

// Shared by pens and fills, which keep their paint in the same three fields.
PhColor StorePaint(VQ60Archive& tables, BYTE kind, std::int32_t value, std::int32_t opacity)
{
    PhColor record;
    record.kind = kind;
    if (kind == kPaintBitmap) {
        // Written as one more pattern after the document's own; its handle
        // is no colour, so the components stay 0.
        tables.m_ownPatterns.push_back(std::uint32_t(value));
        record.kind = kPaintPattern;
        // The entry has already been added, so with a base of 40 the first own bitmap gets 41. The
        // document's patterns 0 to 39 are stored as 1 to 40, and the two ranges do not meet.
        record.index = std::uint32_t(tables.m_patternBase) + std::uint32_t(tables.m_ownPatterns.size());
    } else {
        // The value is written both as a colour and as a number, whichever it is; the kind tells
        // LoadPaint which of the two to take.
        SetComponents(record, COLORREF(value), tables.m_pPalette);
        record.index = std::uint32_t(value) + 1;
    }
    record.alpha = AlphaFromOpacity(opacity);
    return record;
}

} // namespace

void VQ60Archive::LoadFill(const PhColor& record, FillModel& fill) const
{
    LoadPaint(record, fill);
}

// Not const, because a fill with its own bitmap adds that bitmap to the list of patterns still to
// be written.
PhColor VQ60Archive::StoreFill(const FillModel& fill)
{
    return StorePaint(Tables(), fill.m_kind, fill.m_value, fill.m_opacity);
}

void VQ60Archive::LoadPen(const PhPen& record, PenModel& pen) const
{
    LoadPaint(record.color, pen);
    // Both marks share a byte, the start in the low half and the end in the high half: start 3 and
    // end 5 give 0x53.
    pen.m_endMarks = BYTE((record.startMark & 0x0F) | ((record.endMark & 0x0F) << 4));
    // The file counts positions from 1, so 1 to 4 become 0 to 3. The mask keeps other values in
    // range: a 0 wraps round and gives 3.
    const int position = int((record.position - 1) & 0x03);
    const int dash = DashStyleFromRow(record.dash);
    // The top two bits are not part of the record and are kept. Position goes into bits 4 and 5,
    // and the dash style must fit the four bits below. Old flags 0xC5 with position 2 and dash 3
    // become 0xE3.
    pen.m_flags = BYTE((pen.m_flags & 0xC0) | (position << 4) | dash);
    pen.m_widthCode = PenWidthCodeFromWidth(record.width);
}

PhPen VQ60Archive::StorePen(const PenModel& pen)
{
    PhPen record;
    record.color = StorePaint(Tables(), pen.m_kind, pen.m_value, pen.m_opacity);
    record.width = PenWidthFromCode(pen.m_widthCode);
    record.startMark = std::uint8_t(pen.StartMark());
    record.endMark = std::uint8_t(pen.EndMark());
    // Undoes the subtraction in LoadPen, so the first position is written as 1.
    record.position = std::uint32_t(pen.Position()) + 1;
    record.dash = DashRowForStyle(pen.DashStyle());
    return record;
}

void VQ60Archive::LoadParallelAttr(const PhParallelAttr& record, ParallelAttr& attr) const
{
    // The three settings come in the order alignment, end caps, line joints, the same order in
    // which StoreParallelAttr passes them.
    const std::array<int, 3> settings = ParallelSettingsFromRecord(record.settings);
    attr.m_alignment = std::int16_t(settings[0]);
    attr.m_endCaps = std::int16_t(settings[1]);
    attr.m_lineJoints = std::int16_t(settings[2]);
    LoadPaint(record.color, attr.m_fill);
    attr.m_width = FixedFromUnits(record.width);
}

PhParallelAttr VQ60Archive::StoreParallelAttr(const ParallelAttr& attr)
{
    PhParallelAttr record;
    // An own bitmap in this fill joins the same list as those of ordinary pens and fills.
    record.color = StoreFill(attr.m_fill);
    record.width = UnitsFromFixed(attr.m_width);
    record.settings = ParallelSettingsToRecord(attr.m_alignment, attr.m_endCaps, attr.m_lineJoints);
    return record;
}

void VQ60Archive::LoadDimStandard(const PhDimStandard& record, DimStandard& standard) const
{
    // The record's lengths were already scaled when it was moved, so here they only change units.
    // The reserved fields have no counterpart and are dropped.
    standard.m_metric = short(record.metric);
    standard.m_witnessExtension = DimLengthFromUnits(record.witnessExtension);
    standard.m_witnessLineGap = DimLengthFromUnits(record.witnessGap);
    standard.m_dimensionTextGap = DimLengthFromUnits(record.textGap);
    standard.m_leaderLength = DimLengthFromUnits(record.leaderLength);
    standard.m_outsideLineLength = DimLengthFromUnits(record.outsideLength);
    // The two text scales are plain integers on both sides and need no unit conversion.
    standard.m_toleranceTextScale = int(record.toleranceTextScale);
    standard.m_toleranceSpaceScale = int(record.toleranceSpaceScale);
    standard.m_circleCenterLength = DimLengthFromUnits(record.centreLength);
    standard.m_circleCenterGap = DimLengthFromUnits(record.centreGap);
    standard.m_circleCenterExtension = DimLengthFromUnits(record.centreExtension);
}

PhDimStandard VQ60Archive::StoreDimStandard(const DimStandard& standard) const
{
    PhDimStandard record;
    // Fields not set in this method, such as the reserved ones, go out with the record's default
    // values.
    record.metric = std::uint16_t(standard.m_metric);
    record.witnessExtension = UnitsFromDimLength(standard.m_witnessExtension);
    record.witnessGap = UnitsFromDimLength(standard.m_witnessLineGap);
    record.textGap = UnitsFromDimLength(standard.m_dimensionTextGap);
    record.leaderLength = UnitsFromDimLength(standard.m_leaderLength);
    record.outsideLength = UnitsFromDimLength(standard.m_outsideLineLength);
    record.toleranceTextScale = std::uint32_t(standard.m_toleranceTextScale);
    record.toleranceSpaceScale = std::uint32_t(standard.m_toleranceSpaceScale);
    record.centreLength = UnitsFromDimLength(standard.m_circleCenterLength);
    record.centreGap = UnitsFromDimLength(standard.m_circleCenterGap);
    record.centreExtension = UnitsFromDimLength(standard.m_circleCenterExtension);
    return record;
}

void VQ60Archive::LoadDimFormat(const PhDimFormat& record, DimFormat& format) const
{
    format.m_dimensionType = short(record.type);
    // Any nonzero value counts as set; StoreDimFormat writes these flags back as 1 or 0.
    format.m_textCentered = record.textCentred != 0;
    format.m_textFramed = record.textFramed != 0;
    format.m_witnessLines = record.witnessLines != 0;
    format.m_showLabel = record.labelShown != 0;
    format.m_arrowsInside = record.arrowsInside != 0;
    format.m_textDisplay = short(record.textDisplay);
    format.m_leader = short(record.leader);
    format.m_radiusSymbol = short(record.rdSymbol);
    format.m_toleranceKind = short(record.toleranceKind);
    format.m_tolerance1 = DimLengthFromUnits(record.tolerance1);
    format.m_tolerance2 = DimLengthFromUnits(record.tolerance2);
    // The record tells whether there is a label but does not hold its text, so the old label is
    // cleared and a new one must be set after this call. The rounding has no field either and goes
    // back to 0.
    format.m_label.clear();
    format.m_roundOff = 0;
}

PhDimFormat VQ60Archive::StoreDimFormat(const DimFormat& format) const
{
    PhDimFormat record;
    record.type = std::uint16_t(format.m_dimensionType);
    record.textCentred = format.m_textCentered ? 1 : 0;
    record.textFramed = format.m_textFramed ? 1 : 0;
    record.witnessLines = format.m_witnessLines ? 1 : 0;
    record.labelShown = format.m_showLabel ? 1 : 0;
    record.arrowsInside = format.m_arrowsInside ? 1 : 0;
    record.textDisplay = std::uint16_t(format.m_textDisplay);
    record.leader = std::uint16_t(format.m_leader);
    record.rdSymbol = std::uint16_t(format.m_radiusSymbol);
    record.toleranceKind = std::uint16_t(format.m_toleranceKind);
    record.tolerance1 = UnitsFromDimLength(format.m_tolerance1);
    record.tolerance2 = UnitsFromDimLength(format.m_tolerance2);
    // Set only if the label is both shown and not empty, while labelShown repeats the switch by
    // itself. A shown but empty label thus gives labelShown 1 and hasLabel 0.
    record.hasLabel = format.m_showLabel && !format.m_label.empty() ? 1 : 0;
    return record;
}

PhTextFormat VQ60Archive::StoreTextFormat(const TextParams& params)
{
    PhTextFormat record;
    // This may add the font to the archive's list, which is why the method is not const.
    const TextStyle style = WriteTextStyle(params.m_font);
    record.fontId = style.fontId;
    record.size = style.size;
    record.style = style.style;
    record.justification = JustificationToRecord(params.m_hJustify);
    record.verticalAlign = params.m_vJustify;
    record.lineSpacing = LineSpacingToRecord(params.m_lineSpacing);
    record.setting20 = TextSettingToRecord(params.m_case);
    // Fixed margins, not taken from the parameters. They still pass through the scale when the
    // record is moved.
    record.margins = {3.0f, 3.0f, 3.0f, 3.0f};
    return record;
}

TextStyle VQ60Archive::WriteTextStyle(const LOGFONTA& font)
{
    TextStyle style;
    // A face name may fill the whole array without a terminator, so the search for its end stops
    // at LF_FACESIZE.
    const CString face(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    style.fontId = std::uint16_t(FontId(face, font.lfCharSet));
    // The record holds a size rather than a pixel height. ReadTextStyle converts back with the
    // same screen resolution, and the two must stay in step.
    style.size = std::uint16_t(FontSizeFromHeight(font.lfHeight, kScreenPixelsPerInch));
    style.style = StyleBitsFromFont(font.lfWeight, font.lfItalic != 0, font.lfUnderline != 0);
    return style;
}

void VQ60Archive::ReadTextStyle(const TextStyle& style, LOGFONTA& font)
{
    // Sets only what the style describes, so the other fields of the font keep the values the
    // caller gave them.
    font.lfHeight = HeightFromFontSize(style.size, kScreenPixelsPerInch);
    // The bits add up: a style of 5 is bold and underlined. Weights come back as just FW_BOLD or
    // FW_NORMAL, so finer grades are not kept.
    font.lfWeight = (style.style & 1) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (style.style & 2) ? 1 : 0;
    font.lfUnderline = (style.style & 4) ? 1 : 0;
    const auto& names = FontNames();
    // An id without a name in the file is no error: the font keeps the face it came with.
    const auto found = names.find(style.fontId);
    if (found != names.end())
        SetFaceName(font, found->second.c_str());
    // The character set the font was written with, where the file says.
    const auto& charSets = FontCharSetsRead();
    // Looked up apart from the name, since an id can have one without the other; without an entry
    // the caller's character set stays.
    const auto set = charSets.find(style.fontId);
    if (set != charSets.end())
        font.lfCharSet = set->second;
}
