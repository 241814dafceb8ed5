/*
 * Copies, moves, masks and archives a pen record so that a kind 3 bitmap keeps a single owner.
 * Kind and value travel as a pair, because the kind decides whether the value is a handle to
 * duplicate or free. Copies duplicate the bitmap, moves turn the source into a pen without paint,
 * and loading touches the pen only after the last read.
 */
#include "kernel/PenModel.h"

#include "platform/Archive.h"

#include <utility>

// Flags 0x10 put 1 in the position bits and leave dash style 0 and style bits 00, which IsRoundPen
// reads as blade ends.
PenModel::PenModel()
    : m_kind(kPaintColor),
      m_flags(0x10),
      m_endMarks(0),
      m_widthCode(1),
      m_value(std::int32_t(PaletteColor(1))),
      m_opacity(kOpaque)
{
}

PenModel::PenModel(const PenModel& other)
    : m_kind(other.m_kind),
      m_flags(other.m_flags),
      m_endMarks(other.m_endMarks),
      m_widthCode(other.m_widthCode),
      m_value(DuplicatePaintValue(other.m_kind, other.m_value)),
      m_opacity(other.m_opacity)
{
}

PenModel::PenModel(PenModel&& other) noexcept
    : m_kind(other.m_kind),
      m_flags(other.m_flags),
      m_endMarks(other.m_endMarks),
      m_widthCode(other.m_widthCode),
      m_value(other.m_value),
      m_opacity(other.m_opacity)
{
    // The source gives up its bitmap here, or its destructor would free the handle this pen now
    // holds. Other kinds own nothing and stay as they are.
    if (other.m_kind == kPaintBitmap) {
        other.m_kind = kPaintNone;
        other.m_value = 0;
    }
}

PenModel& PenModel::operator=(const PenModel& other)
{
    CopyMasked(other, 0xFF);   // every part
    return *this;
}

PenModel& PenModel::operator=(PenModel&& other) noexcept
{
    // Without this test a self-move would free the bitmap and then keep its handle.
    if (this != &other) {
        DeletePattern();
        m_kind = other.m_kind;
        m_flags = other.m_flags;
        m_endMarks = other.m_endMarks;
        m_widthCode = other.m_widthCode;
        m_value = other.m_value;
        m_opacity = other.m_opacity;
        if (other.m_kind == kPaintBitmap) {
            other.m_kind = kPaintNone;
            other.m_value = 0;
        }
    }
    return *this;
}

PenModel::~PenModel()
{
    DeletePattern();
}

void PenModel::CopyMasked(const PenModel& other, BYTE mask)
{
    if (this == &other)
        return;
    if (mask & kMaskPaint) {
        // Duplicate first: should it fail, this pen is left as it was.
        const std::int32_t value = DuplicatePaintValue(other.m_kind, other.m_value);
        DeletePattern();
        m_kind = other.m_kind;
        m_value = value;
    }
    // Replaces only the named bits of a shared byte: field 0x13 and source 0x45 with bits 0x0F
    // give 0x10 | 0x05 = 0x15.
    auto take = [&](BYTE& field, BYTE from, BYTE bits) { field = BYTE((field & ~bits) | (from & bits)); };
    if (mask & kMaskDash)
        take(m_flags, other.m_flags, 0x0F);
    if (mask & kMaskPosition)
        take(m_flags, other.m_flags, 0x30);
    if (mask & kMaskStyle)
        take(m_flags, other.m_flags, 0xC0);
    if (mask & kMaskStartMark)
        take(m_endMarks, other.m_endMarks, 0x0F);
    if (mask & kMaskEndMark)
        take(m_endMarks, other.m_endMarks, 0xF0);
    if (mask & kMaskWidth)
        m_widthCode = other.m_widthCode;
    if (mask & kMaskOpacity)
        m_opacity = other.m_opacity;
}

void PenModel::DeletePattern()
{
    FreePaintValue(m_kind, m_value);
}

void PenModel::SetOwnBitmap(DibHandle bitmap)
{
    // The handle is adopted, not duplicated, and must not be the one the pen already owns, which
    // is freed first.
    DeletePattern();
    m_kind = kPaintBitmap;
    m_value = std::int32_t(bitmap);
}

CArchive& operator<<(CArchive& ar, const PenModel& pen)
{
    // The kind byte precedes the value, so a handle that names no bitmap must be turned into kind
    // 0 before anything is written.
    const StoredPaint paint = StoredPaintOf(pen.m_kind, pen.m_value);
    ar << paint.kind << pen.m_flags << pen.m_endMarks << pen.m_widthCode;
    StorePaintValue(ar, paint);
    if (ArchiveHasOpacity(ar))
        ar << pen.m_opacity;
    return ar;
}

CArchive& operator>>(CArchive& ar, PenModel& pen)
{
    BYTE kind = 0, flags = 0, endMarks = 0, widthCode = 0;
    ar >> kind >> flags >> endMarks >> widthCode;
    const std::int32_t value = LoadPaintValue(ar, kind);
    std::int32_t opacity = kOpaque;
    // The bitmap just read belongs to no pen yet, so a failing opacity read has to free it here. A
    // version 1 archive skips the read and leaves 255.
    try {
        if (ArchiveHasOpacity(ar))
            ar >> opacity;
    } catch (...) {
        FreePaintValue(kind, value);
        throw;
    }
    pen.DeletePattern();
    pen.m_kind = kind;
    pen.m_flags = flags;
    pen.m_endMarks = endMarks;
    pen.m_widthCode = widthCode;
    pen.m_value = value;
    pen.m_opacity = opacity;
    return ar;
}
