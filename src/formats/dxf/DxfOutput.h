#pragma once
// The group lines of a DXF text file, and the entity writers that the
// writers of the object kinds (DxfShapeWriter) share: lines, circles,
// polylines with their vertices, end marks drawn as entities, the pen-width
// adjustments of line ends, arcs and curves sampled into points, and the
// colour numbers.
//
// A group is two lines, each ended by CR LF: the group code right-aligned in
// three characters, then the value. Reals carry six decimals and a point,
// whatever the locale. Strings are written in the file's code page (chosen
// from what the drawing holds, which the header declares); a line break inside a value
// would end the value and start a forged group, so control characters in
// strings are written as blanks.
//
// Coordinates go out in drawing inches measured from the page rectangle:
// x from its left edge, y upward from its bottom edge. Every difference is
// taken in 64 bits, so no coordinate wraps.

#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "platform/CString.h"

#include <QString>

#include <string_view>
#include <vector>

class CFile;
class CPalette;
class PenModel;
class CVQShape;

// Where and how an object's entities are written: the file, the layer's
// name, the page and the drawing's units.
struct DxfContext {
    CFile& out;
    const CString& layer;   // in the file's code page
    LongRect page;
    double divisor;         // drawing units (points) per DXF unit
    int zoomShift;
    int resolution;         // 16.16 drawing units per inch or millimetre
    const CPalette& palette;
    int codePage;           // the file's: 1252 or 932
};

// ---- the keyword table ----------------------------------------------------------------

// The name of a keyword by its code within its kind (1 header words, 2 table
// words, 4 entity words, 5 linetype names); empty for any other kind or a
// code outside its kind's block.
std::string_view GetDxfName(int code, int kind);

// ---- group lines ---------------------------------------------------------------------

// "%3d" group code, then the value.
void DxfString(CFile& out, int code, std::string_view value);
// Integers: the entities' form right-aligned in three characters, the
// tables' form without padding.
void DxfInt3(CFile& out, int code, int value);
void DxfInt(CFile& out, int code, int value);
void DxfReal(CFile& out, int code, double value);
// Group 6 with "LTYPE" and the two-digit dash style; nothing for style 0.
void DxfLinetype(CFile& out, int dashStyle);

// ---- colours ---------------------------------------------------------------------------

// The nearest entry of the 16-colour table to palette entry n (1-based, 0
// none): its position + 1 in out, false when there is no such entry.
bool NearestDXFColor(const CPalette& palette, int n, int& out);
// The group 62 value for a pen or fill paint (kind and value): always a
// standard colour number from 1 to 9. Black is 7, the number readers show
// as black on white, never 0 (which they take as "by block").
int GetDXFColorIndex(BYTE kind, std::int32_t value, const CPalette& palette);
// The standard colour number of a position of the 16-colour table.
int StandardColorOfPosition(int position);

// ---- points and entities ---------------------------------------------------------------

// A point in 16.16 drawing units, kept in doubles so that mark geometry
// needs no rounding before it is written.
struct DxfPoint {
    double x = 0.0;
    double y = 0.0;
    DxfPoint() = default;
    DxfPoint(double px, double py) : x(px), y(py) {}
    DxfPoint(const LongPoint& p) : x(p.x), y(p.y) {}   // NOLINT: points convert freely
};

int PenWidthCodeToPoints(int widthCode);

// Groups base, base + 10 and base + 20 (x, y, 0) of a point.
void WriteDXFCoordinates(const DxfContext& c, int base, const DxfPoint& p);
// The tail of LINE, CIRCLE and VERTEX: the linetype of a dashed pen, then
// groups 10, 20, 30.
void WriteDXFPoint(const DxfContext& c, const DxfPoint& p, int dashStyle);
void WriteDXFLine(const DxfContext& c, const PenModel& pen, const DxfPoint& start, const DxfPoint& end);
void WriteDXFCircle(const DxfContext& c, const PenModel& pen, const DxfPoint& centre, double radius);
// The POLYLINE head; groups 40 and 41 carry the pen width (a pen of one
// point or thinner as one point).
void WriteDXFPolylineHeader(const DxfContext& c, const PenModel& pen, bool closed);
void WriteDXFVertex(const DxfContext& c, const DxfPoint& p, int dashStyle);
void WriteDXFSeqEnd(const DxfContext& c);
// A whole polyline of the points: head, the first point as the head's own
// point, one VERTEX per point, SEQEND. Nothing for no points. A closed one
// (an outline that returns to its first point) is flagged closed, its last
// point left out where it repeats the first.
void WriteDXFPointPolyline(const DxfContext& c, const PenModel& pen, const std::vector<LongPoint>& points,
                           bool closed = false);

// ---- line ends ------------------------------------------------------------------------

// Moves start toward end by d0 and end toward start by d1 (0 leaves an end).
void OffsetLineEnds(const LongPoint& start, const LongPoint& end, Fixed d0, Fixed d1, LongPoint& outStart,
                    LongPoint& outEnd);
// Shortens the marked ends (flags 0x1000 start, 0x2000 end) so that the line
// stops under its marks.
void TrimLineEndsForEndMarks(const LongPoint& start, const LongPoint& end, const PenModel& pen, int flags,
                             int startMark, int endMark, LongPoint& outStart, LongPoint& outEnd, int zoomShift);
// Lengthens (outside pen) or shortens (inside pen) the unmarked ends by half
// the pen width, as a line without thickness shows the drawn stroke.
void AdjustLineEndsForPen(const PenModel& pen, bool ownRule, int startMark, int endMark, const LongPoint& start,
                          const LongPoint& end, LongPoint& outStart, LongPoint& outEnd, int zoomShift);
// Moves both ends of a dashed line outward by half its even pen width.
void ExtendDashedLineEnds(int widthPoints, const LongPoint& start, const LongPoint& end, LongPoint& outStart,
                          LongPoint& outEnd);
// The line with the end treatment of a line object (trim for marks, pen
// position, dashes) as one LINE entity; the marks themselves are not written.
void WriteDXFTreatedLine(const DxfContext& c, const PenModel& pen, LongPoint p0, LongPoint p1, int startMark,
                         int endMark);
// The entities of an end mark of the style at the start (flag 0x1000) or the
// end (0x2000) of the line from start to end. With 0x40 the mark sits
// outside, reversed, after a line of the extension length continuing the
// line past the end.
void WriteDXFEndMarks(const DxfContext& c, const LongPoint& start, const LongPoint& end, int style, int flag,
                      const PenModel& pen, Fixed extension);

// ---- curves ----------------------------------------------------------------------------

// The point of the ellipse about centre at the angle (counterclockwise on the
// screen), rotated by the terms when asked.
LongPoint EllipsePointAt(Fixed angle, const LongPoint& centre, Fixed rx, Fixed ry, const SinCosTerms& terms,
                         bool rotated);
// The points of the elliptic arc from a0 to a1, for the pen's position.
void ArcToPolylinePoints(std::vector<LongPoint>& points, const LongPoint& centre, Fixed rx, Fixed ry, Fixed a0,
                         Fixed a1, Fixed rotation, bool fine, const PenModel& pen);
// The 33 points of a cubic Bezier segment: its start, 31 points at t = k/32
// on whole drawing units, and its end.
void BezierSegmentPoints(std::vector<LongPoint>& points, const LongPoint& p0, const LongPoint& p1,
                         const LongPoint& p2, const LongPoint& p3, bool withStart);
// A Bezier corner as 33 VERTEX entities.
void WriteDXFRoundedCorners(const DxfContext& c, const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                            const LongPoint& p3, int dashStyle);

// How many bytes the character at pos takes in the code page: 2 for a lead
// byte followed by its trail byte in a double-byte code page, else 1 (0 at
// the end). Text cut into TEXT pieces is cut only between characters, so a
// piece never ends inside a double-byte character.
size_t DxfCharacterLength(std::string_view bytes, size_t pos, int codePage);

// ---- strings in the file's code page ---------------------------------------------------

// A string readers take whole: libdxfrw reads a line of about 2 KB at most
// and AutoCAD a name of 255 characters; no string the writer makes is
// longer than this many bytes.
constexpr size_t kDxfStringLimit = 255;

// The text in the file's code page: each character the code page holds as
// its bytes, one it holds only as a likeness ("\u00e4" as "a" under 932) or
// not at all as the escape \U+XXXX (a character beyond four hex digits as
// its two UTF-16 halves, each escaped), which readers of a DXF decode.
CString DxfEncoded(const QString& text, int fileCodePage);
// A text's bytes, kept in the code page of its own character set, as the
// file's string: unchanged when that is the file's code page, else as above.
CString DxfTextString(std::string_view bytes, int textCodePage, int fileCodePage);

// What the characters of the drawing's strings need of a code page: one
// that only Japanese holds (932, not 1252), one that only the Western
// holds. Characters that neither holds, or both, need nothing.
struct DxfCharacterNeeds {
    bool japanese = false;
    bool western = false;
    void Add(const QString& text);
    void Add(std::string_view bytes, int codePage);
};
// The file's code page: the one its layer names need (names are keys, which
// escapes would make other readers refuse), else Japanese when its texts
// need it, else Western.
int DxfChooseCodePage(const DxfCharacterNeeds& names, const DxfCharacterNeeds& texts);

// The layer names as the file writes them, one for each name of the model
// (UTF-8), in the file's code page. Every name is one other readers take:
// the characters AutoCAD and ezdxf refuse in a name (< > / \ " : ; ? * = `
// | , and control characters such as a tab) become '_', blanks at either
// end go, and a name is cut to kDxfStringLimit bytes. Names compare
// without regard to case in a DXF or DWG: a name that one before it
// already has (after the above) takes a number, "Dup 2", "Dup 3", as the
// first that no name has. An empty name stays empty.
std::vector<CString> DxfLayerNames(const std::vector<CString>& utf8Names, int fileCodePage);
