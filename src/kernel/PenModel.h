#pragma once
// The pen of a drawing object: its paint (none, a colour, a pattern of the
// document's item list or a bitmap of its own), dash style, position on the
// outline, end style, end marks, width code and opacity.
//
// A pen of kind 3 owns its bitmap: assigning over it, a masked copy of its
// paint and destroying it free the bitmap, and a copy duplicates it, so no
// two records share one. Set m_kind and m_value directly only on a pen that
// owns no bitmap (a fresh default one); SetOwnBitmap adopts a bitmap.

#include "kernel/FixedMath.h"
#include "kernel/Paint.h"
#include "platform/Win32.h"

#include <cstdint>

class CArchive;

class PenModel {
public:
    // Mask bits of CopyMasked: which members to copy.
    enum : BYTE {
        kMaskPaint = 0x01,
        kMaskDash = 0x02,
        kMaskStartMark = 0x04,
        kMaskEndMark = 0x08,
        kMaskPosition = 0x10,
        kMaskWidth = 0x20,
        kMaskStyle = 0x40,
        kMaskOpacity = 0x80,
    };

    // Width codes that are not whole points.
    static constexpr BYTE kWidthQuarter = 129;    // 0.24 point
    static constexpr BYTE kWidthHairline = 161;   // 0.5 point
    static constexpr BYTE kWidthThreeQuarter = 193;   // 0.75 point

    // Kind 1, solid, centred, blade ends, no end marks, one point, palette
    // entry 1 (black), opaque.
    PenModel();
    PenModel(const PenModel& other);
    PenModel(PenModel&& other) noexcept;
    PenModel& operator=(const PenModel& other);
    PenModel& operator=(PenModel&& other) noexcept;
    ~PenModel();

    void CopyFrom(const PenModel& other) { *this = other; }
    // Copies the parts the mask names; a part that shares a byte with others
    // leaves their bits as they are.
    void CopyMasked(const PenModel& other, BYTE mask);
    // Frees an own bitmap. Kind and value stay: the record is about to be
    // overwritten or destroyed.
    void DeletePattern();

    // Paint: frees an own bitmap and takes the given one.
    void SetOwnBitmap(DibHandle bitmap);
    // The own bitmap's handle for kind 3, else kNoDib.
    DibHandle OwnBitmap() const { return m_kind == kPaintBitmap ? DibHandle(m_value) : kNoDib; }

    // Flags: bits 0-3 dash style (0 solid, 1-15 the document's dash table),
    // bits 4-5 pen position, bits 6-7 pen style.
    int DashStyle() const { return m_flags & 0x0F; }
    PenPosition Position() const { return PenPosition((m_flags >> 4) & 0x03); }
    // Round ends: bit 6 set and bit 7 clear; blade ends otherwise.
    bool IsRoundPen() const { return (m_flags & 0xC0) == 0x40; }
    void SetRoundPen() { m_flags = BYTE((m_flags & 0x3F) | 0x40); }
    void SetBladePen() { m_flags = BYTE(m_flags | 0xC0); }

    // End marks: the low nibble at the first point, the high one at the last.
    int StartMark() const { return m_endMarks & 0x0F; }
    int EndMark() const { return m_endMarks >> 4; }

    friend bool operator==(const PenModel&, const PenModel&) = default;

    BYTE m_kind;          // PaintKind
    BYTE m_flags;
    BYTE m_endMarks;
    BYTE m_widthCode;     // 129, 161, 193, or whole points in the low 5 bits
    std::int32_t m_value; // colour, item-list position or own bitmap
    std::int32_t m_opacity;
};

// Kind, flags, end marks and width code (a byte each), the value (int32, or
// the bitmap block for kind 3), then the opacity (int32) unless the archive
// belongs to a version-1 document. Reading changes the pen only on success.
CArchive& operator<<(CArchive& ar, const PenModel& pen);
CArchive& operator>>(CArchive& ar, PenModel& pen);
