#pragma once
// Styled text measured line by line and drawn from lines measured before:
// what the drawing context's styled text is made of, and what lets an
// editor that keeps its layout between keys measure only the lines an edit
// touched and draw only the lines a repaint reaches.

#include "kernel/FixedMath.h"

#include <climits>
#include <span>

class CDrawContext;
class CRgn;
class CStyledText;

// One measured line of a styled text, in pixels: where it starts, where the
// next line starts (-1 after the last), its ascent, descent and width, and
// readEnd, the end (exclusive) of the bytes the measure looked at: a line
// whose measure reached the text's end has the text's length plus one, for
// it also depends on where the text ends. A line stays the same as long as
// the bytes from its start up to readEnd do.
struct StyledTextLine {
    int start = 0;
    int next = -1;
    int ascent = 0;
    int descent = 0;
    int width = 0;
    int readEnd = 0;

    friend bool operator==(const StyledTextLine&, const StyledTextLine&) = default;
};

// The distance from one baseline to the next for the line spacing (0
// single, 1 one and a half, 2 double).
int StyledLineGap(int descentAbove, int ascentBelow, int spacing);

// Measures the line of a styled text that starts at start in the context's
// fonts, unwrapped (noWrap) or wrapped at word boundaries to wrapWidth;
// returns where the next line starts, or -1 at the end of the text.
// readEnd, when given, receives the end of the bytes looked at.
int MeasureStyledTextLine(CDrawContext& dc, const CStyledText* text, int start, int& ascent, int& descent,
                          int& width, bool noWrap, int wrapWidth, int* readEnd);

// Draws a styled text in its frame (left-top, right-top, right-bottom,
// left-bottom) from lines already measured, from the text's first position
// on, drawing only the lines that reach into the band from visibleTop to
// visibleBottom, in pixels down from the top of the first line. Characters
// from selectionStart up to selectionEnd show inverted.
void DrawStyledTextLines(CDrawContext& dc, int opacity, const CStyledText* text, const LongPoint frame[4],
                         bool noWrap, CRgn* clip, int selectionStart, int selectionEnd,
                         std::span<const StyledTextLine> lines, int visibleTop = INT_MIN,
                         int visibleBottom = INT_MAX);
