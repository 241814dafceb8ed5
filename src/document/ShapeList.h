#pragma once
// The shape list: drawing objects on their way from one drawing to another
// (the clipboard, drags between drawing windows) in the archive form, with
// what they need to be rebuilt elsewhere: the resolution and layer scale
// they were drawn at, a reference point, the patterns and gradients they
// use and the vertex links among them. Fields, in order:
//   int32 resolution code, int32 layer scale index, two int32 reference point,
//   int32 pattern count, count x {int32 source position, packed item},
//   int32 object count, the objects (backmost first),
//   the links as an object list (may be missing altogether).
//
// Any program can put a shape list on the clipboard, so reading checks all
// of it before anything reaches a drawing: every count and position against
// its table and against what is left, only drawing objects where objects
// are expected, labels that belong to exactly one object, links that name
// the objects read. A list that fails any check is refused as a whole.

#include "kernel/FixedMath.h"
#include "render/PackedItem.h"

#include <QByteArray>
#include <QString>

#include <vector>

class CLinkVertex;
class CSolvaneDoc;
class CVQDimStr;
class CVQShape;
class CVersionDoc;
class Dib;
class QMimeData;
struct LongRect;

// The clipboard and drag type of a shape list.
inline const QString kShapeListMimeType = QStringLiteral("application/x-solvane-shape-list");

// Source positions of patterns run below this (the document's table size).
constexpr int kShapeListPatternSlots = 2048;

// One pattern or gradient of a shape list and its position in the source
// document's item list.
struct ShapeListPattern {
    int sourceIndex = 0;
    CPackedItem item;   // owns its pattern or gradient
};

// A shape list as read and checked.
class ShapeListData {
public:
    ShapeListData() = default;
    // Frees what has not been taken.
    ~ShapeListData();
    ShapeListData(const ShapeListData&) = delete;
    ShapeListData& operator=(const ShapeListData&) = delete;

    int m_resolution = 0;
    int m_scaleIndex = 0;
    LongPoint m_reference{0, 0};
    std::vector<ShapeListPattern> m_patterns;
    // Owned, backmost first. Each object's attached label is owned here too
    // (m_labels) and points back at its object.
    std::vector<CVQShape*> m_shapes;
    std::vector<CVQDimStr*> m_labels;
    // Owned; each names one of the objects (or a member of one).
    std::vector<CLinkVertex*> m_links;
};

// The shape list of the selected objects of the document's active layer.
// With extentsCorner false and one object, the reference point is its
// datum; otherwise the top-left corner of the objects' combined extents.
// Objects travel as copies with plain colours; dimension texts and area
// labels do not travel on their own. A pattern position beyond the
// document's item list throws CInvalidArgException.
QByteArray WriteShapeList(const CSolvaneDoc& doc, const std::vector<CVQShape*>& selection, bool extentsCorner);

// Reads and checks a shape list; objects are read in the current archive
// form, with the document (may be null) as the archive's. A list whose links
// end early is taken without links. Throws CArchiveException for a list that
// is refused; out is then left empty.
void ReadShapeList(const QByteArray& bytes, CVersionDoc* doc, ShapeListData& out);

// ---- pictures on the clipboard

// Why a picture on the clipboard gave no bitmap.
enum class ClipboardImageProblem {
    None,         // there is no picture
    TooLarge,     // refused for its stated size, before any pixel was read
    Unreadable,   // damaged, cut short, or of a kind that cannot be read
};
// A picture of pixels from the clipboard as a bitmap: a PNG whose stated
// size is a size a bitmap may have (both sides up to 32767, at most 2^26
// pixels) and whose data gives that many pixels. False when there is no such
// picture, with the reason in problem when given.
bool ReadClipboardImage(const QMimeData& mime, Dib& out, ClipboardImageProblem* problem = nullptr);
// Whether the clipboard holds a picture of pixels.
bool HasClipboardImage(const QMimeData& mime);
// The frame of a bitmap of w x h pixels placed at the point, one drawing
// unit per pixel; false when it would not fit the drawing's coordinates.
bool PlacedImageFrame(const LongPoint& at, int width, int height, LongRect& out);
