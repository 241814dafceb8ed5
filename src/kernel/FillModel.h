#pragma once
// The fill of a closed drawing object or of a parallel band: its paint
// (none, a colour, a pattern or gradient of the document's item list, or a
// bitmap of its own) and opacity.
//
// A fill of kind 3 owns its bitmap, as a pen does (see PenModel.h): set
// m_kind and m_value directly only on a fill that owns none.

#include "kernel/Paint.h"
#include "platform/Win32.h"

#include <cstdint>

class CArchive;

class FillModel {
public:
    // Mask bits of CopyMasked: which members to copy.
    enum : BYTE {
        kMaskPaint = 0x01,
        kMaskOpacity = 0x02,
    };

    // Version-1 documents had 71 patterns; a pattern position above this
    // read from one names nothing.
    static constexpr std::int32_t kLastVersion1Pattern = 71;

    // No fill, value 0, opaque.
    FillModel();
    FillModel(const FillModel& other);
    FillModel(FillModel&& other) noexcept;
    FillModel& operator=(const FillModel& other);
    FillModel& operator=(FillModel&& other) noexcept;
    ~FillModel();

    void CopyFrom(const FillModel& other) { *this = other; }
    void CopyMasked(const FillModel& other, BYTE mask);
    // Frees an own bitmap. Kind and value stay: the record is about to be
    // overwritten or destroyed.
    void DeletePattern();

    // Frees an own bitmap and takes the given one.
    void SetOwnBitmap(DibHandle bitmap);
    // The own bitmap's handle for kind 3, else kNoDib.
    DibHandle OwnBitmap() const { return m_kind == kPaintBitmap ? DibHandle(m_value) : kNoDib; }

    friend bool operator==(const FillModel&, const FillModel&) = default;

    BYTE m_kind;            // PaintKind
    std::int32_t m_value;   // colour, item-list position or own bitmap
    std::int32_t m_opacity;
};

// Kind (a byte), the value (int32, or the bitmap block for kind 3), then the
// opacity (int32) unless the archive belongs to a version-1 document.
// A pattern position above 71 read from a version-1 document is read as no
// fill. Reading changes the fill only on success.
CArchive& operator<<(CArchive& ar, const FillModel& fill);
CArchive& operator>>(CArchive& ar, FillModel& fill);
