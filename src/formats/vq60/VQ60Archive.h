#pragma once
// Moves the values of .vq60 records in both directions through one set of
// operations. Each record class lists its fields once, in file order, in its
// serialize routine; storing, each operation writes the value big-endian to
// the output file at once; loading, it takes the value from the archive's
// stream, which walks a header or section already in memory. Loaded counts
// are checked against the bytes that are left before any container is sized
// to them, so a damaged count fails with "error" instead of allocating.
//
// The archive also carries the length ratio of the layer whose records it
// moves and the tables that the reader and the writer fill as they go
// (fonts, patterns), kept by the full archive and shared with the bare
// archives that work for it.

#include "formats/vq60/VQ60Stream.h"
#include "formats/vq60/VQ60SubRecords.h"

#include "platform/CString.h"
#include "platform/Win32.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

class CFile;
class CGradientPack;
class CLayer;
class CPackedItem;
class CPalette;
class CSolvaneDoc;
class CVersionDoc;
class Dib;
class FillModel;
class ParallelAttr;
class PenModel;
class TextParams;
struct DimFormat;
struct DimStandard;
struct LOGFONTA;
struct VQ60Directory;
struct VQ60Header;
struct VQ60PatternTable;
struct VQ60WriteState;
struct VQ60ReadState;

namespace formatVQ60 {
class PhVQTextScript;
class PhReportRowInfo;
struct PhBitmapPattern;
struct PhGradientPattern;
struct TextStyle;
} // namespace formatVQ60

class VQ60Archive {
public:
    // A full archive. Given a file it stores into it; the reader builds one
    // over its input and clears the storing flag. It owns the tables.
    explicit VQ60Archive(CFile* file);
    // A bare archive: loading, scale 1/1, no owner. The reader points it at
    // the header and at each section, and at the full archive whose tables
    // it uses.
    VQ60Archive();
    VQ60Archive(const VQ60Archive&) = delete;
    VQ60Archive& operator=(const VQ60Archive&) = delete;

    bool IsStoring() const { return m_bStoring; }

    void SetOwner(VQ60Archive* owner) { m_pOwner = owner; }

    CFile* GetFile() const { return m_pFile; }
    void SetFile(CFile* file) { m_pFile = file; }
    // The output file's position, and a move to another.
    ULONGLONG GetPosition() const;
    void Seek(ULONGLONG position);

    VQ60Stream& GetStream() { return m_stream; }
    // Points the stream at bytes to load from.
    void SetRange(const std::uint8_t* begin, std::size_t length) { m_stream.SetRange(begin, length); }
    std::size_t Remaining() const { return m_stream.Remaining(); }

    // The length ratio: a scaled value is stored as value * denominator /
    // numerator and loaded as value * numerator / denominator.
    void SetScale(std::int32_t numerator, std::int32_t denominator);

    // Single values.
    void SerializeByte(std::uint8_t& v);
    void SerializeShort(std::uint16_t& v);
    void SerializeShort(std::int16_t& v);
    void SerializeLong(std::uint32_t& v);
    void SerializeLong(std::int32_t& v);
    void SerializeFloat(float& v);
    void SerializeDouble(double& v);
    void SerializeInt64(std::uint64_t& v);
    void SerializeInt64(std::int64_t& v);
    void SerializeScaledFloat(float& v);
    void SerializeScaledDouble(double& v);
    void SerializeScaledPoint(formatVQ60::PhPoint3& p);
    void SerializeScaledRect(formatVQ60::PhDRect& r);
    void SerializeShortPair(std::array<std::uint16_t, 2>& pair);
    void SerializeShortRect(formatVQ60::PhShortRect& r);
    void SerializeLongPair(std::array<std::uint32_t, 2>& pair);
    void SerializeRGB16(formatVQ60::PhRGB& c);
    void SerializeRGBFloat(std::array<float, 3>& c);
    void SerializeRGBAPos(formatVQ60::RGBAPos& stop);
    void SerializeDDBPoint(formatVQ60::DDBPoint& p);
    void SerializeTextScript(formatVQ60::PhVQTextScript& run);

    // The shared sub-records.
    void SerializeColor(formatVQ60::PhColor& c);
    void SerializePen(formatVQ60::PhPen& pen);
    void SerializeParallelAttr(formatVQ60::PhParallelAttr& attr);
    void SerializeDimStandard(formatVQ60::PhDimStandard& standard);
    void SerializeDimFormat(formatVQ60::PhDimFormat& format);
    void SerializeTextFormat(formatVQ60::PhTextFormat& format);

    // Runs of n elements in place.
    void SerializeBytes(std::uint8_t* p, std::size_t n);
    void SerializeShorts(std::uint16_t* p, std::size_t n);
    void SerializeLongs(std::uint32_t* p, std::size_t n);
    void SerializeInt64s(std::uint64_t* p, std::size_t n);

    // Variable parts: count elements of a container. Loading sizes the
    // container to count once the bytes left are known to hold that many
    // elements ("error" otherwise); storing writes the first count elements
    // and refuses a container that holds fewer.
    void SerializeBytes(std::vector<std::uint8_t>& a, std::uint64_t count);
    void SerializeShorts(std::vector<std::uint16_t>& a, std::uint64_t count);
    void SerializeLongs(std::vector<std::uint32_t>& a, std::uint64_t count);
    void SerializeInt64s(std::vector<std::uint64_t>& a, std::uint64_t count);
    void SerializeDDBPoints(std::vector<formatVQ60::DDBPoint>& a, std::uint64_t count);
    void SerializeTextScripts(std::vector<formatVQ60::PhVQTextScript>& a, std::uint64_t count);
    void SerializeRGBAPosArray(std::vector<formatVQ60::RGBAPos>& a, std::uint64_t count);
    void SerializeRowInfos(std::vector<formatVQ60::PhReportRowInfo>& a, std::uint64_t count);
    void SerializeStringArray(std::vector<CString>& a, std::uint64_t count);

    // A counted string: u32 length, always big-endian, then the bytes.
    void SerializeString(CString& s);
    // The same, written (storing only).
    void PutString(const CString& s);
    // length bytes of a string whose length a record keeps elsewhere.
    void SerializeText(CString& s, std::uint64_t length);
    // A short string: one length byte (the length modulo 256), then that
    // many leading bytes.
    void SerializePString(CString& s);

    // The 960-byte header, every field at its own offset, and the directory.
    void SerializeHeader(VQ60Header& header);
    void SerializeDirectory(VQ60Directory& directory);

    // Reads the descriptor of the directory slot at slotOffset of a file
    // held in memory and points the stream at the section's body there.
    // False when the section is absent (length 0). A descriptor the file
    // is too short to hold, or one that places its section past the end of
    // the file, is damage: VQ60Error at the descriptor (at the end of the
    // file when it stops before the descriptor).
    bool LoadSection(std::span<const std::uint8_t> file, int slotOffset);

    // Pattern-table payloads, storing. A pattern bitmap of 1 or 32 bits per
    // pixel becomes u32 8, u32 width, u32 height, f32 0 and its RGBA pixels;
    // any other depth throws "unsupported bit depth".
    void WriteBitmapPattern(const Dib& bitmap);
    // The gradient payload: f32 angle, i32 linear flag, f32 centre x and y,
    // then stopCount stops.
    void SerializeGradient(formatVQ60::PhGradientPattern& gradient, std::uint64_t stopCount);
    // One element of the pattern table: a 16-byte tag {length, kind}
    // written around what writePayload writes.
    template <class Payload> void WritePatternElement(std::uint64_t kind, Payload&& writePayload);
    // The element of an entry of the document's item list: its pattern
    // bitmap or its gradient. Any other kind throws "unpexpected pattern
    // type"; a pattern that is not of 1 or 32 bits per pixel (or holds no
    // bitmap) throws "unsupported bit depth".
    void WritePattern(const CPackedItem& item);
    // The gradient payload of a gradient: one stop per colour, as many as
    // the gradient has both colours and positions for, each opaque; the
    // centre 0.5 greater than the gradient's.
    void WriteGradientPattern(const CGradientPack& gradient);

    // Pattern-table elements into the document. A bitmap of 8 bits per
    // component becomes the next entry of its pattern table (with its pixel
    // hash) and a gradient the next entry of its gradient table; each is
    // appended to the item list, and a bitmap's entry index is added to the
    // pattern map. A bitmap of another component size is passed over. An
    // element the tables have no room for, or a bitmap larger than the
    // program holds, throws "error" and leaves the document as it was.
    void LoadBitmapPattern(const formatVQ60::PhBitmapPattern& element, CVersionDoc& doc);
    void LoadGradientPattern(const formatVQ60::PhGradientPattern& element, CVersionDoc& doc);
    // A whole table in place of the document's patterns, gradients and item
    // list, element by element in file order. Every element is checked
    // first: a table that cannot be held throws "error" before the
    // document is touched.
    void LoadPatterns(const VQ60PatternTable& table, CVersionDoc& doc);

    // The tables, kept by the full archive (the owner).
    VQ60Archive& Tables() { return m_pOwner ? *m_pOwner : *this; }
    // Font names by id, from the file's font table (reading).
    std::map<std::uint16_t, CString>& FontNames() { return Tables().m_fontNames; }
    // The font list (writing): a font's id is its position, by face name
    // and character set; a new pair is appended.
    int FontId(const CString& face, std::uint8_t charSet);
    const std::vector<CString>& FontFaces() { return Tables().m_fontFaces; }
    const std::vector<std::uint8_t>& FontCharSets() { return Tables().m_fontCharSets; }
    // The character set of each font, by id, where the file gives it: this
    // program writes them in a section of their own (the reserved slot
    // VQ60Directory::FontCharSets), the tag below, a count and one byte per
    // font id from 0, so that text typed under one language reads the same
    // under another. Files of earlier versions hold the same after the font
    // table's names, and are read so still. A font without one is read with
    // character set 128.
    std::map<std::uint16_t, std::uint8_t>& FontCharSetsRead() { return Tables().m_fontCharSetsRead; }
    static constexpr std::uint32_t kFontCharSetsTag = 0x43534554;   // "CSET"

    // The attribute records in the system's terms and in the file's.
    // Loading takes a record's kind, colour or pattern number and alpha; a
    // kind other than none, colour or pattern loads as none, since a file
    // never hands over a bitmap of its own. Kinds none and other keep the
    // value the target held. Storing resolves palette colours against
    // m_pPalette and writes an own pattern bitmap as a pattern: the bitmap
    // joins the own-pattern list and is numbered m_patternBase + its
    // position + 1.
    void LoadFill(const formatVQ60::PhColor& record, FillModel& fill) const;
    formatVQ60::PhColor StoreFill(const FillModel& fill);
    // Pens add the width code, end marks, pen position and dash style; the
    // pen-style bits stay as the target held them.
    void LoadPen(const formatVQ60::PhPen& record, PenModel& pen) const;
    formatVQ60::PhPen StorePen(const PenModel& pen);
    // The band: its three settings, its fill and its width in the file's
    // unit.
    void LoadParallelAttr(const formatVQ60::PhParallelAttr& record, ParallelAttr& attr) const;
    formatVQ60::PhParallelAttr StoreParallelAttr(const ParallelAttr& attr);
    // Dimension settings: fields in the same places, the lengths through
    // the file's unit. A loaded format has no label and no rounding; a
    // stored one says whether a label is shown.
    void LoadDimStandard(const formatVQ60::PhDimStandard& record, DimStandard& standard) const;
    formatVQ60::PhDimStandard StoreDimStandard(const DimStandard& standard) const;
    void LoadDimFormat(const formatVQ60::PhDimFormat& record, DimFormat& format) const;
    formatVQ60::PhDimFormat StoreDimFormat(const DimFormat& format) const;
    // A text format from text parameters: the font through WriteTextStyle,
    // the justification, alignment, spacing and case codes, margins of 3.
    // Files' text formats are not loaded: the document keeps its own.
    formatVQ60::PhTextFormat StoreTextFormat(const TextParams& params);
    // A font as a font id, size in points and style bits, the id from the
    // font list (a new face and character set are appended); and back: the
    // height, weight, italic and underline from the style, the face from
    // the font-name map when the id is in it. Everything else of the font
    // stays as given.
    formatVQ60::TextStyle WriteTextStyle(const LOGFONTA& font);
    void ReadTextStyle(const formatVQ60::TextStyle& style, LOGFONTA& font);

    // Where the shape record being stored began.
    ULONGLONG m_recordStart = 0;
    CLayer* m_pCurrentLayer = nullptr;
    // Writing: the pattern bitmaps objects carry for themselves, in the
    // order met; each is written as pattern m_patternBase + position + 1.
    std::vector<std::uint32_t> m_ownPatterns;
    std::int32_t m_patternBase = 0;
    // Reading: the document's index of each bitmap element of the pattern
    // table, in file order.
    std::vector<std::uint16_t> m_patternMap;
    CPalette* m_pPalette = nullptr;
    CSolvaneDoc* m_pDocument = nullptr;
    // What the object exports share while a drawing is written (ids, the
    // enclosing object, bitmaps), and what the reader shares while a layer
    // is read; each lives for one file.
    VQ60WriteState* m_pWriteState = nullptr;
    VQ60ReadState* m_pReadState = nullptr;

private:
    // The bitmap payload of width x height pixels already in the table's
    // RGBA form.
    void WriteBitmapPixels(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels);
    template <class T> void Move(T& v);
    void Put(const void* bytes, std::size_t n);
    void PutUnsigned(std::uint64_t v, std::size_t size);
    template <class T> void SizeForLoad(std::vector<T>& a, std::uint64_t count, std::size_t fileSize);
    template <class T> void CheckForStore(const std::vector<T>& a, std::uint64_t count) const;

    VQ60Archive* m_pOwner = nullptr;
    CFile* m_pFile = nullptr;
    bool m_bStoring = false;
    VQ60Stream m_stream;
    std::int32_t m_scaleNumerator = 1;
    std::int32_t m_scaleDenominator = 1;

    std::map<std::uint16_t, CString> m_fontNames;
    std::vector<CString> m_fontFaces;
    std::vector<std::uint8_t> m_fontCharSets;
    std::map<std::uint16_t, std::uint8_t> m_fontCharSetsRead;
};

template <class Payload>
void VQ60Archive::WritePatternElement(std::uint64_t kind, Payload&& writePayload)
{
    const ULONGLONG start = GetPosition();
    std::uint64_t length = 0;
    std::uint64_t tagKind = 0;
    SerializeInt64(length);
    SerializeInt64(tagKind);
    writePayload(*this);
    const ULONGLONG end = GetPosition();
    Seek(start);
    length = end - start;
    tagKind = kind;
    SerializeInt64(length);
    SerializeInt64(tagKind);
    Seek(end);
}
