#pragma once
// ClassicWriteContext: what one write of a .s55 drawing carries from record
// to record: the output, the document and its palette (which grows by the
// colours the drawing uses and does not hold yet), the font table, the own
// pattern bitmaps and the placed bitmaps collected for the resources, the
// identifiers given to the objects, the shape counter and the write's copy
// of the layer's vertex links, the enclosing group or compound outline, the
// objects made only for the write, and the character sets of a text's
// style runs.
//
// Identifiers come from a counter, never from addresses: every object gets
// an even number the first time it is written or named by another record,
// so that the next odd number stays free for an area label's text record
// and a file written twice gets the same numbers.

#include "formats/classic/ClassicBytes.h"
#include "formats/classic/ClassicEncodings.h"
#include "formats/classic/ClassicPixMaps.h"
#include "kernel/FillModel.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "platform/CString.h"
#include "platform/Dib.h"
#include "platform/Gdi.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class CFile;
class CLinkVertex;
class CLinkVertexList;
class CSolvaneDoc;
class CVQShape;

// Bytes 18 to 27 of a record head and offsets 438 of the file header: the
// classic pen and a 16-bit opacity.
constexpr std::size_t kNativePenSize = 10;
constexpr std::size_t kNativeFillSize = 6;
constexpr std::size_t kNativeParallelSize = 12;
constexpr std::size_t kNativeHeadSize = 42;

class ClassicWriteContext {
public:
    // Reads the document's palette, item list and pattern count; nothing of
    // the document changes until CommitPalette.
    ClassicWriteContext(CSolvaneDoc& doc, CFile& output);
    ~ClassicWriteContext();
    ClassicWriteContext(const ClassicWriteContext&) = delete;
    ClassicWriteContext& operator=(const ClassicWriteContext&) = delete;

    CSolvaneDoc& Document() { return m_doc; }
    CFile& Output() { return *m_pOutput; }

    // ---- identifiers and the enclosing object
    std::uint32_t ShapeId(const CVQShape* shape);
    std::uint32_t EnclosingId() const { return m_enclosingId; }
    bool EnclosingIsCompound() const { return m_enclosingIsCompound; }
    // Sets the enclosing object of the records that follow; answers the
    // previous one, to be given back to RestoreEnclosing.
    std::pair<std::uint32_t, bool> SetEnclosing(std::uint32_t id, bool compound);
    void RestoreEnclosing(std::pair<std::uint32_t, bool> previous);

    // ---- shape numbers and links
    // The layer's live links become the write's list; the head of each
    // object's first record gives them its shape number.
    void BeginLayerLinks(const CLinkVertexList& links);
    std::int32_t ShapeCount() const { return m_shapeCount; }
    // Numbers the next record as the object's and gives the number to its
    // links (for formats whose heads are not the .s55 one); answers it.
    std::int32_t CountShape(const CVQShape& shape);
    // The write's links of the layer, numbered as far as their objects were
    // written; ownership passes to the caller and the list is emptied.
    std::vector<std::unique_ptr<CLinkVertex>> TakeLayerLinks();

    // ---- records
    // Fills bytes 0 to 41 of the record: identifier, kind, enclosing
    // identifier, rotation, the area-label word, the pen, the datum and its
    // flags, the lock and the compound-part flag, and the information word;
    // numbers the record and gives the number to the object's links.
    void WriteNativeHead(const CVQShape& shape, RecordImage& record, std::uint16_t kind);
    // The same head for a record that is not the object's first (an area
    // label's text record): the identifier given, no links renumbered.
    void WriteNativeHeadAs(const CVQShape& shape, RecordImage& record, std::uint16_t kind, std::uint32_t id);
    // The 16-bit length, then the converted record. A record beyond 65535
    // bytes does not fit its length and ends the write.
    void WriteRecord(const RecordImage& record);
    // The information block when the head announced one, then the property
    // block when the object carries an area label or run character sets
    // are pending (which it clears).
    void ExportNativeCommon(const CVQShape& shape);

    // ---- values
    void ExportNativeFill(const FillModel& fill, RecordImage& record, std::size_t offset);
    // The classic pen and its opacity; the pen style lives in the head.
    void ExportNativePen(const PenModel& pen, RecordImage& record, std::size_t offset);
    void ExportNativeParallel(const ParallelAttr& attr, RecordImage& record, std::size_t offset);
    // Font number, size and style bits of a font.
    ClassicTextStyle ExportTextStyle(const LOGFONTA& font);
    ClassicTextStyle ExportTextParams(const TextParams& params);
    // The 0-based position of the face and character set in the font table,
    // added when no entry has both.
    int AddFont(const CString& face, BYTE charSet);
    // The number of a colour: its palette entry + 1. An index past the
    // drawing's palette is written as the black it is drawn with, never as a
    // number past the palette. A colour the palette has no room for ends the
    // write (ClassicWriteLimit).
    std::uint16_t PaletteNumber(COLORREF color);
    // Refuses (ClassicWriteLimit) a drawing whose plain colours the palette
    // cannot take, before anything is written.
    void CheckPalette() const;
    // Run character sets of the text being written (400 at most).
    void AddRunCharSet(BYTE charSet);

    // ---- what the resources take afterwards
    // The palette as it stands after the records, for the pltt resource;
    // CommitPalette gives the grown palette to the document.
    const std::vector<PALETTEENTRY>& Palette() const { return m_palette; }
    void CommitPalette();
    const std::vector<std::pair<CString, BYTE>>& Fonts() const { return m_fonts; }

    // ---- own pattern bitmaps
    // An own bitmap is written once per use after the document's patterns,
    // its number the number of its element in the file's pattern list:
    // document patterns + position in the own list + 1. The own list may
    // begin with fillers, so that the first own number is the one given
    // here: one that no pattern number of the document's own can take
    // (past the first 71 patterns, which readers replace by position, and
    // for .s55 past the fill items, whose numbers come first).
    void SetFirstOwnPatternNumber(std::uint32_t number);
    // The number of an own bitmap (0 for a handle that names none), the
    // bitmap appended to the own list; beyond limit the write ends.
    std::uint16_t OwnPatternNumber(DibHandle bitmap, std::uint32_t limit);
    // The file's pattern list, element 1 on: the document's patterns in
    // table order; then, when objects use own bitmaps, fillers up to the
    // first own number (giving no pattern where readers would replace a
    // document pattern, the first own bitmap again past that) and the own
    // bitmaps in the order of their numbers.
    std::vector<PatternListEntry> PatternList() const;
    // Placed bitmaps in the order of their numbers.
    int AddBitmap(DibHandle bitmap);
    const std::vector<DibHandle>& Bitmaps() const { return m_bitmaps; }
    // Objects made only for this write, deleted when it ends.
    void KeepPart(std::unique_ptr<CVQShape> part);
    void DeleteParts();

private:
    // The pattern number of a fill or pen paint of kind 2 (an item of the
    // document's list) or 3 (an own bitmap, appended to the own list).
    std::uint16_t PatternNumber(BYTE kind, std::int32_t value);
    void SetShapeNumber(const CVQShape& shape, std::int32_t number);

    CSolvaneDoc& m_doc;
    CFile* m_pOutput;

    std::vector<PALETTEENTRY> m_palette;
    // RGB -> the first palette entry of that colour, in one block: open
    // addressing, kept at most half full (a write looks colours up per
    // object; a node per palette entry cost more than the look-ups).
    class ColourEntries {
    public:
        int Find(COLORREF rgb) const;   // -1 for none
        // Keeps the entry given first for a colour.
        void Add(COLORREF rgb, int entry);
        bool Contains(COLORREF rgb) const { return Find(rgb) >= 0; }

    private:
        std::size_t SlotOf(COLORREF rgb) const;
        struct Slot {
            COLORREF rgb;
            int entry;   // -1: empty
        };
        std::vector<Slot> m_slots;
        std::size_t m_used = 0;
    };
    ColourEntries m_paletteIndex;
    std::size_t m_originalPaletteSize = 0;
    // The drawing's palette entries when the write began: an index at or
    // past them names no colour.
    std::size_t m_documentEntries = 0;
    int m_itemCount = 0;
    int m_documentPatterns = 0;
    std::uint32_t m_firstOwnNumber = 0;

    std::vector<std::pair<CString, BYTE>> m_fonts;
    std::vector<Dib> m_ownPatterns;
    std::vector<DibHandle> m_bitmaps;
    std::vector<std::unique_ptr<CVQShape>> m_parts;

    std::unordered_map<const CVQShape*, std::uint32_t> m_ids;
    std::uint32_t m_nextId = 2;
    std::uint32_t m_enclosingId = 0;
    bool m_enclosingIsCompound = false;

    std::int32_t m_shapeCount = 0;
    std::vector<std::unique_ptr<CLinkVertex>> m_links;
    std::unordered_map<const CVQShape*, std::vector<CLinkVertex*>> m_linksOf;

    std::vector<BYTE> m_runCharSets;
};

// A pen as both classic layouts keep it: its width, position, paint kind
// (given, with the paint's number, in the layout's numbering), end marks
// and flags, then the number; and its opacity after them where the layout
// keeps one (.s55).
void PutClassicPen(const PenModel& pen, BYTE kind, std::uint16_t number, bool opacity, RecordImage& record,
                   std::size_t offset);
// A parallel band's width and flags, which both layouts keep after its
// fill; at is their place.
void PutClassicBandShape(const ParallelAttr& band, RecordImage& record, std::size_t at);
