#pragma once
// The part of the associative dimensions' records that the .s55 and the
// .vqd records share. Both lay it out the same way from the word that
// holds the kind of the dimension's text on (the word after the text's
// fill), only at different offsets, so every helper takes that offset:
//
//   +0 text kind, +2 font number, +4 size, +6 12 bytes of zero,
//   +18 ClassicDimFormat, +46 ClassicDimStandard, +88 eight empty point
//   slots, +152 value text (24), +176 and +188 the two tolerance texts
//   (12 each), +200 the stored points of the kind.
//
// A dimension whose format shows a label of its own is followed by the
// label's text (a 16-bit length, then a Pascal string).

#include "formats/classic/ByteSwapCursor.h"
#include "formats/classic/ClassicBytes.h"
#include "formats/classic/NativeRecords.h"
#include "kernel/FillModel.h"
#include "kernel/PenModel.h"

#include <cstdint>
#include <memory>
#include <span>

class ClassicReadContext;
class ClassicWriteContext;
class CVQAssocDim;

namespace ClassicDim {
constexpr std::size_t kFormatAt = 18;
constexpr std::size_t kStandardAt = 46;
constexpr std::size_t kValueAt = 152;
constexpr std::size_t kTolerance1At = 176;
constexpr std::size_t kTolerance2At = 188;
constexpr std::size_t kPointsAt = 200;
// The word of the format that announces the label text.
constexpr std::size_t kLabelFlagAt = kFormatAt + 24;
constexpr std::size_t kValueSlot = 24;
constexpr std::size_t kToleranceSlot = 12;
// The kinds' record sizes after the shared part's start.
constexpr std::size_t kLinearSize = kPointsAt + 130;
constexpr std::size_t kCentreMarkSize = kPointsAt + 18;
constexpr std::size_t kAngularSize = kPointsAt + 134;

// The stored points of a linear dimension: its shape points in this order
// (the text anchor, point 7, is not stored). The .vq60 records store the
// same points in the same order.
inline constexpr int kLinearPoints[] = {0, 1, 2, 8, 9, 10, 11, 3, 4, 4, 5, 5, 6};
// A radial dimension's: the centre twice, the location, four empty slots,
// then the dimension line's ends and the extension and leader ends.
inline constexpr int kRadialPoints[] = {0, 0, 2, -1, -1, -1, -1, 3, 4, 4, 5, 5, 6};
// An angular dimension's, with the second flag byte of each.
inline constexpr int kAngularPoints[] = {0, 1, 3, 4, 2, 5, 12, 8, 9, 10, 11};
inline constexpr BYTE kAngularFlags[] = {0x81, 0x81, 0, 0, 0x81, 0, 0x91, 0, 0, 0, 0};

// Which stored-point layout a dimension record has.
enum class Layout { kLinear, kRadial, kAngular, kCentreMark };
} // namespace ClassicDim

// The layout of a dimension object's records.
ClassicDim::Layout ClassicDimLayoutOf(const CVQAssocDim& dim);
// The record size of a layout, the shared part starting at `at`.
std::size_t ClassicDimRecordSize(ClassicDim::Layout layout, std::size_t at);

// The conversion steps of the shared part and the kind's points, from the
// text kind word on.
void SwapClassicDimension(ByteSwapCursor& cursor, ClassicDim::Layout layout);

// The shared part after the text kind word (font and size of the text,
// format, standard, the three texts) and the kind's points.
void PutClassicDimension(ClassicWriteContext& context, const CVQAssocDim& dim, RecordImage& record, std::size_t at);
// The label text after the record when the format announces one (the
// format's label flag set and its label not empty).
void WriteClassicDimensionLabel(ClassicWriteContext& context, const CVQAssocDim& dim);

// The dimension of a record whose shared part starts at `at`: its kind's
// object with the standard, the format and the stored points; the marks
// are the default ones until the head's pen gives them. kindIndex is the
// line-dimension kind (linear) or 1 for a diameter (radial); angle the
// linear dimension's angle.
std::unique_ptr<CVQAssocDim> MakeClassicDimension(const RecordImage& record, std::size_t at,
                                                  ClassicDim::Layout layout, std::int32_t kindIndex, Fixed angle);
// Gives the dimension its text: the pen (no end marks) and fill given,
// the font from the record's font number and size; the texts wait in the
// answered entry until the drawing is in its document.
NativeLayerState::PendingDimension AttachClassicDimensionText(CVQAssocDim& dim, const RecordImage& record,
                                                              std::size_t at, const ClassicReadContext& fonts,
                                                              const PenModel& pen, const FillModel& fill);
// The label text that follows a record announcing one, at pos of a block
// ending at end; pos is moved past it. A pending entry takes it as the text
// the dimension shows.
void ReadClassicDimensionLabel(std::span<const BYTE> file, std::size_t& pos, std::size_t end, CVQAssocDim* dim,
                               NativeLayerState::PendingDimension* pending);
