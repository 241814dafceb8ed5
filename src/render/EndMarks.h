#pragma once
// End marks: the arrowheads, dots, ticks, crosses and line arrows at the ends
// of open outlines. The table gives each mark style its shape and size for
// each of 13 pen widths; the drawers draw one from the table entry at a
// line's end, and the pull-back shortens the line so that it stops under the
// mark.

#include "kernel/FixedMath.h"

#include <array>
#include <cstdint>

class CDrawContext;
class PenModel;

struct EndMarkEntry {
    std::int16_t widthKey = 0;    // the pen width in whole points the row serves
    std::int16_t kind = 0;        // EndMarkKind
    std::int16_t flags = 0;       // EndMarkFlag bits
    std::int16_t length = 0;      // points: arrow length, dot radius, half stroke
    std::int16_t halfWidth = 0;   // points: half the arrow's base
    std::int16_t offset = 0;      // points: moves the tip inward along the line
    std::int16_t notch = 0;       // points: how far the base's middle is pushed to the tip
    std::int16_t spare = 0;
};

enum EndMarkKind : std::int16_t {
    kMarkArrow = 1,
    kMarkDot = 3,
    kMarkTick = 4,
    kMarkCross = 5,
    kMarkLineArrow = 6,
};

enum EndMarkFlag : std::int16_t {
    kMarkWhiteInside = 1,
    kMarkFilled = 2,
    kMarkOpenLines = 4,    // marks the open line arrow; no effect of its own
    kMarkClosedLines = 8,  // the line arrow's third line, across its base
};

// Which end of a line a mark is drawn at, and the reversal of arrows.
constexpr int kMarkAtStart = 0x1000;
constexpr int kMarkAtEnd = 0x2000;
constexpr int kMarkReversed = 0x40;

constexpr int kEndMarkStyles = 16;
constexpr int kEndMarkRows = 13;
using EndMarkTable = std::array<EndMarkEntry, kEndMarkStyles * kEndMarkRows>;
const EndMarkTable& EndMarkEntries();
// The most a pen adds to an object's extents, in drawing units: a full pen
// of the widest code and the longest end mark, and a point to spare.
Fixed MaxPenReach();

// The table index of a style for a width key: style + 16 r for the first row
// r whose width key equals the key's low byte, else the 1-point row's entry.
// A style outside 0 to 15 gives entry 0, which draws nothing.
int FindEndmarkEntry(std::int16_t style, int widthKey);

// Moves the two ends toward each other along the line by the given drawing
// lengths; a length of 0 leaves its end alone. An axis-parallel line moves
// along its own axis only.
void PullBackLineEnds(const LongPoint& start, const LongPoint& end, Fixed startLength, Fixed endLength,
                      LongPoint& newStart, LongPoint& newEnd);

// How far a line's start moves for the pen position, e drawing units along
// the direction (x, y) from its end to its start (the end moves back by as
// much): the shift AdjustLineEndsForPen makes.
LongPoint PenEndShift(Fixed e, double x, double y);

// The drawers of the mark kinds, at the start (kMarkAtStart) and the end
// (kMarkAtEnd) of the line from start to end as the end flags ask.
// penPixels is the line's pen width in pixels and onePointPixels that of a
// one-point pen (at least 1).
void DrawArrowMark(CDrawContext& ctx, const LongPoint& start, const LongPoint& end, const EndMarkEntry& entry,
                   int endFlags, const PenModel& pen, int penPixels, int onePointPixels, bool outside);
void DrawDotMarks(CDrawContext& ctx, const LongPoint& start, const LongPoint& end, const EndMarkEntry& entry,
                  int endFlags, const PenModel& pen, int onePointPixels);
void DrawSlashMarks(CDrawContext& ctx, const LongPoint& start, const LongPoint& end, const EndMarkEntry& entry,
                    int endFlags, const PenModel& pen, int penPixels);
void DrawCrossMarks(CDrawContext& ctx, const LongPoint& start, const LongPoint& end, const EndMarkEntry& entry,
                    int endFlags, const PenModel& pen, int penPixels);

// Angles of the mark geometry: 16.16 radians of a vector, and their cosine
// and sine as 16.16 values.
Fixed MarkAngle(double x, double y);
Fixed MarkCos(Fixed radians);
Fixed MarkSin(Fixed radians);
