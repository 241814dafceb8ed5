#pragma once
// ClassicReadContext: what the records of a classic drawing need from its
// resources while they are turned back into objects: the font maps of
// FNUS, the palette of pltt and the placed bitmaps' list, which both
// layouts keep alike, and the paints in the layout's form. What the
// paints' numbers name is .s55's here (the number of items in the
// fill-item list and the pattern bitmaps of PLDT, own pattern bitmaps of
// objects among them); a layout that numbers its paints otherwise
// overrides the colour and pattern numbers.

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
#include <map>
#include <optional>
#include <span>
#include <vector>

class ClassicReadContext {
public:
    ClassicReadContext() = default;
    virtual ~ClassicReadContext() = default;
    ClassicReadContext(const ClassicReadContext&) = delete;
    ClassicReadContext& operator=(const ClassicReadContext&) = delete;

    // FNUS: font number -> face name and character set.
    std::map<std::int16_t, CString> m_faceNames;
    std::map<std::int16_t, BYTE> m_charSets;
    // pltt, or the document's palette when the file has none.
    std::vector<PALETTEENTRY> m_palette;
    // The bitmap of each PLDT element (none where an element gives none);
    // pattern number n is element n.
    std::vector<std::optional<Dib>> m_patternElements;
    // The elements left without a bitmap there because the document holds
    // their very patterns (their bitmaps are made when a paint names them).
    HeldPatterns m_heldPatterns;
    // With the file's own fill-item list, the items it holds: pattern
    // numbers up to this count name items, larger ones the elements of the
    // objects' own pattern bitmaps. -1 for a file without one: its numbers
    // name elements, whose patterns the document's table takes, and the
    // paint names the item of the pattern's entry (m_elementItems, -1 for
    // none).
    int m_itemCount = 0;
    std::vector<std::int32_t> m_elementItems;
    // The file, and the entries of its bitmap list: where each placed
    // bitmap's block lies and whether it is a PixMap (else a one-bit
    // BitMap).
    struct BitmapEntry {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        bool pixMap = true;
    };
    std::span<const BYTE> m_file;
    std::vector<BitmapEntry> m_bitmaps;

    // The layout's fill, pen and parallel band into a fill, a pen and a
    // band; the pen's style bits are the head's business. Both layouts keep
    // them alike but for the opacity that .s55 paints carry after their
    // value, and for what their colour and pattern numbers name.
    void ImportFill(const RecordImage& record, std::size_t offset, FillModel& fill) const;
    void ImportPen(const RecordImage& record, std::size_t offset, PenModel& pen) const;
    void ImportParallel(const RecordImage& record, std::size_t offset, ParallelAttr& attr) const;
    // A font from its number, size and style bits: the face and character
    // set the font maps give the number (none and 0 for a number they do
    // not know), the rest over the given font.
    void ImportTextStyle(std::int16_t fontNumber, std::int16_t size, BYTE style, LOGFONTA& font) const;
    // The text style over the given parameters: case codes that name no
    // case leave it as it was.
    void ImportTextParams(const ClassicTextStyle& style, TextParams& params) const;

    // The paint a record held, into a pen or fill that may own a bitmap.
    template <class Model>
    static void SetPaint(Model& model, BYTE kind, std::int32_t value)
    {
        if (model.m_kind == kPaintBitmap) {
            model.DeletePattern();
            model.m_kind = kPaintNone;
            model.m_value = 0;
        }
        if (kind == kPaintBitmap) {
            model.SetOwnBitmap(DibHandle(value));
            return;
        }
        model.m_kind = kind;
        model.m_value = value;
    }

protected:
    // A colour number of a pen or fill whose number stands at the byte at
    // of the file. Here .s55's: palette numbers below 500 stay references
    // to the palette; from 500 on they are the colour of that entry. A
    // number past the palette names no colour: the file is damaged there.
    virtual COLORREF ImportColor(std::uint16_t number, ULONGLONG at) const;
    // A pattern number of a pen or fill, whose number stands at offset of
    // the record. Here .s55's: an item of the list, an own pattern bitmap
    // (a new bitmap of the bitmap table), or none.
    virtual void ImportPatternNumber(const RecordImage& record, std::size_t offset, std::uint16_t number, BYTE& kind,
                                     std::int32_t& value) const;

    // Whether a paint carries its opacity after its value (.s55).
    bool m_opacities = true;
};
