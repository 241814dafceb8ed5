#pragma once
// The entities of a foreign CAD drawing as the import asks for them, one
// class a DXF entity kind: every point in world coordinates
// (object coordinate systems already resolved), angles in radians, text in
// UTF-8 with its escapes decoded, colours as colour-index values with ByLayer
// and ByBlock, line weights in hundredths of a millimetre with ByLayer,
// ByBlock and Default, line types as positions in the database's table.
//
// A reader (our DXF reader, or the DWG feed) fills these in; the import only
// reads them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cad {

class Database;

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    friend bool operator==(const Point3&, const Point3&) = default;
};
using Vector3 = Point3;

// Colour values: an index 1 .. 255, or these.
constexpr std::int16_t kColourByBlock = 0;
constexpr std::int16_t kColourByLayer = 256;
// Line weights: hundredths of a millimetre, or these.
constexpr std::int16_t kWeightByLayer = -1;
constexpr std::int16_t kWeightByBlock = -2;
constexpr std::int16_t kWeightDefault = -3;
// Line types: a position in Database::linetypes, or these.
constexpr std::int32_t kLinetypeByLayer = -1;
constexpr std::int32_t kLinetypeByBlock = -2;

// The unit normal's arbitrary axes: the x and y axes of the object
// coordinate system whose z axis is the normal. A zero normal is taken as
// world z.
struct ObjectAxes {
    Vector3 x{1.0, 0.0, 0.0};
    Vector3 y{0.0, 1.0, 0.0};
    Vector3 z{0.0, 0.0, 1.0};

    explicit ObjectAxes(const Vector3& normal);
    Point3 ToWorld(double x, double y, double z) const;
    Point3 ToWorld(const Point3& p) const { return ToWorld(p.x, p.y, p.z); }
};

// The concrete entity type. Entities that DXF and DWG define as kinds of
// one another (attributes of texts, the multiple insert of the block
// reference, every dimension of the dimension) derive here too, and the
// predicates below answer as those formats' class hierarchy does.
enum class EntityType : std::uint8_t {
    Line,
    Point,
    Circle,
    Arc,
    Ellipse,
    Spline,
    LwPolyline,
    Polyline2d,
    Polyline3d,
    PolygonMesh,
    PolyFaceMesh,
    Solid,
    Trace,
    Face,
    BlockReference,
    MInsertBlock,
    Text,
    Attribute,
    AttributeDefinition,
    MText,
    Dimension,
    Leader,
    Ray,
    Xline,
    Region,
    Hatch,
    Image,
    Tolerance,
    Solid3d,
    OleFrame,
    Body,
    Mline,
    Viewport,
    Other,   // any entity the database knows no class for (shapes, proxies, wipeouts...)
};

struct Extents {
    Point3 min;
    Point3 max;
    void Add(const Point3& p);
    void Add(const Extents& e);
};

class Entity {
public:
    explicit Entity(EntityType type) : m_type(type) {}
    virtual ~Entity() = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    EntityType Type() const { return m_type; }
    bool IsText() const;            // a text, attribute or attribute definition
    bool IsBlockReference() const;  // a block reference or multiple insert

    // The box of the entity's geometry in world coordinates; false when it
    // has none the database can tell (text is measured roughly).
    virtual bool GetGeomExtents(const Database& db, Extents& out) const;

    std::uint64_t handle = 0;
    std::uint32_t layer = 0;                     // position in Database::layers
    std::int32_t linetype = kLinetypeByLayer;
    std::int16_t colour = kColourByLayer;
    // A colour of its own (0xRRGGBB), which then stands in place of colour;
    // -1 none.
    std::int32_t trueColour = -1;
    std::int16_t lineweight = kWeightByLayer;
    bool invisible = false;

private:
    EntityType m_type;
};

class Line : public Entity {
public:
    Line() : Entity(EntityType::Line) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    Point3 start;
    Point3 end;
};

class PointEntity : public Entity {
public:
    PointEntity() : Entity(EntityType::Point) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    Point3 position;
};

class Circle : public Entity {
public:
    Circle() : Entity(EntityType::Circle) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    Point3 centre;   // world
    double radius = 0.0;
    Vector3 normal{0.0, 0.0, 1.0};
};

class Arc : public Entity {
public:
    Arc() : Entity(EntityType::Arc) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    // The ends, counterclockwise about the normal from start to end.
    Point3 StartPoint() const;
    Point3 EndPoint() const;
    Point3 centre;   // world
    double radius = 0.0;
    double startAngle = 0.0;   // in the object coordinate system
    double endAngle = 0.0;
    Vector3 normal{0.0, 0.0, 1.0};
};

class Ellipse : public Entity {
public:
    Ellipse() : Entity(EntityType::Ellipse) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    // The whole ellipse: its parameters span a full turn.
    bool IsClosed() const;
    // The minor semi-axis: normal x major, scaled by the ratio.
    Vector3 MinorAxis() const;
    Point3 PointAtParameter(double t) const;
    Point3 StartPoint() const { return PointAtParameter(startParam); }
    Point3 EndPoint() const { return PointAtParameter(endParam); }
    Point3 centre;
    Vector3 majorAxis{1.0, 0.0, 0.0};   // the major semi-axis
    Vector3 normal{0.0, 0.0, 1.0};
    double ratio = 1.0;                  // minor over major
    double startParam = 0.0;
    double endParam = 6.283185307179586;
};

class Spline : public Entity {
public:
    Spline() : Entity(EntityType::Spline) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    bool IsClosed() const { return (flags & 1) != 0; }
    int degree = 3;
    int flags = 0;   // 1 closed, 2 periodic, 4 rational, 8 planar
    std::vector<double> knots;
    std::vector<Point3> controlPoints;
    std::vector<double> weights;
    std::vector<Point3> fitPoints;
    Vector3 normal{0.0, 0.0, 1.0};
};

// A polyline segment's kind, as a DXF or DWG polyline's vertices tell them.
enum class SegmentType : std::uint8_t { Line, Arc, Coincident, Point, Empty };

// An arc segment of a polyline: in space, and its sense in the plane.
struct ArcSegment {
    Point3 centre;
    double radius = 0.0;
    Point3 start;
    Point3 end;
    Vector3 normal{0.0, 0.0, 1.0};
    bool clockwise = false;   // in the polyline's plane, from start to end
};

class LwPolyline : public Entity {
public:
    struct Vertex {
        double x = 0.0;
        double y = 0.0;
        double startWidth = 0.0;
        double endWidth = 0.0;
        double bulge = 0.0;
    };
    LwPolyline() : Entity(EntityType::LwPolyline) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    int NumVerts() const { return int(vertices.size()); }
    Point3 PointAt(int index) const;   // world
    // Any start or end width not zero.
    bool HasWidth() const;
    // Segment i runs from vertex i to vertex i + 1 (vertex 0 after the last of a closed polyline).
    SegmentType GetSegmentType(int index) const;
    // Meaningful for a segment of type Arc.
    ArcSegment GetArcSegment(int index) const;

    std::vector<Vertex> vertices;   // in the object coordinate system
    double constantWidth = 0.0;
    double elevation = 0.0;
    bool closed = false;
    Vector3 normal{0.0, 0.0, 1.0};
};

class Polyline2d : public Entity {
public:
    enum class Kind : std::uint8_t { Simple, FitCurve, QuadSpline, CubicSpline };
    enum class VertexKind : std::uint8_t { Simple, SplineControl, SplineFit, CurveFit };
    struct Vertex {
        Point3 position;   // world
        double startWidth = 0.0;
        double endWidth = 0.0;
        double bulge = 0.0;
        VertexKind kind = VertexKind::Simple;
    };
    Polyline2d() : Entity(EntityType::Polyline2d) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    // A simple polyline any of whose vertices starts an arc (a bulge).
    bool HasArcs() const;
    // The simple polyline as the lightweight polyline of its vertices in
    // its own plane, with their bulges (not their widths) and the common
    // properties: the same outline, its arcs drawn as arcs.
    std::unique_ptr<LwPolyline> Outline() const;
    Kind kind = Kind::Simple;
    bool closed = false;
    std::vector<Vertex> vertices;
    Vector3 normal{0.0, 0.0, 1.0};
};

class Polyline3d : public Entity {
public:
    enum class Kind : std::uint8_t { Simple, QuadSpline, CubicSpline };
    enum class VertexKind : std::uint8_t { Simple, Control, Fit };
    struct Vertex {
        Point3 position;
        VertexKind kind = VertexKind::Simple;
    };
    Polyline3d() : Entity(EntityType::Polyline3d) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    Kind kind = Kind::Simple;
    bool closed = false;
    std::vector<Vertex> vertices;
};

// Solids, traces and 3D faces: four corners in world coordinates (a
// triangle repeats its third).
class QuadEntity : public Entity {
public:
    explicit QuadEntity(EntityType type) : Entity(type) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    std::array<Point3, 4> corners{};
};

class BlockReference : public Entity {
public:
    BlockReference() : Entity(EntityType::BlockReference) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    // The block's contents to the world, about the block's base point:
    // scale, rotation about the normal, the position.
    Point3 BlockToWorld(const Database& db, const Point3& p) const;

    std::int32_t block = -1;   // position in Database::blocks; -1 names no block
    std::string blockName;     // the block as the file names it, found or not
    Point3 position;           // world
    double rotation = 0.0;     // in the object coordinate system
    Vector3 scale{1.0, 1.0, 1.0};
    Vector3 normal{0.0, 0.0, 1.0};
    std::vector<std::unique_ptr<class Attribute>> attributes;

protected:
    explicit BlockReference(EntityType type) : Entity(type) {}
};

class MInsertBlock : public BlockReference {
public:
    MInsertBlock() : BlockReference(EntityType::MInsertBlock) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    std::int32_t columns = 1;
    std::int32_t rows = 1;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
};

class Text : public Entity {
public:
    Text() : Entity(EntityType::Text) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    Point3 position;         // world
    Point3 alignmentPoint;   // world; the position when the file gives none
    double height = 0.0;
    double rotation = 0.0;   // in the object coordinate system
    double widthFactor = 1.0;
    double oblique = 0.0;
    std::int32_t style = -1;   // position in Database::textStyles
    int horizontalMode = 0;    // left, centre, right, aligned, middle, fit
    int verticalMode = 0;      // baseline, bottom, middle, top
    int generation = 0;        // 2 backward, 4 upside down
    std::string text;
    Vector3 normal{0.0, 0.0, 1.0};

protected:
    explicit Text(EntityType type) : Entity(type) {}
};

class Attribute : public Text {
public:
    Attribute() : Text(EntityType::Attribute) {}
    bool IsInvisible() const { return (flags & 1) != 0; }
    bool IsConstant() const { return (flags & 2) != 0; }
    std::string tag;
    int flags = 0;   // 1 invisible, 2 constant, 4 verify, 8 preset
};

class AttributeDefinition : public Text {
public:
    AttributeDefinition() : Text(EntityType::AttributeDefinition) {}
    bool IsInvisible() const { return (flags & 1) != 0; }
    bool IsConstant() const { return (flags & 2) != 0; }
    std::string tag;
    std::string prompt;
    int flags = 0;
};

class MText : public Entity {
public:
    MText() : Entity(EntityType::MText) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    Point3 location;   // world
    double height = 0.0;
    double referenceWidth = 0.0;
    double lineSpacingFactor = 1.0;
    double actualWidth = 0.0;
    double actualHeight = 0.0;
    int attachment = 1;   // 1 .. 9: top left .. bottom right
    int drawingDirection = 1;
    Vector3 direction{1.0, 0.0, 0.0};   // world direction of the text's x axis
    std::int32_t style = -1;
    std::string contents;   // with its formatting codes
    // The file held more than Limits::maxTextLength bytes of it: the rest
    // was dropped.
    bool cut = false;
    Vector3 normal{0.0, 0.0, 1.0};
};

// A dimension's box is what it draws: its block's contents when it has a
// block that holds anything with a box, else the points its kind uses.
class Dimension : public Entity {
public:
    // The dimension kinds DXF and DWG tell apart.
    enum class Kind : std::uint8_t {
        Rotated,
        Aligned,
        Angular2Line,
        Diametric,
        Radial,
        Angular3Point,
        Ordinate,
        Other,   // arc length, large radial, anything newer
    };
    Dimension() : Entity(EntityType::Dimension) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    Kind kind = Kind::Other;
    // The definition points by their group code in the file, in world
    // coordinates: 10 (dimension line, or the far chord point, or the arc
    // point), 11 (text), 13, 14, 15 and 16. What each means depends on the
    // kind; the accessors below name them.
    Point3 p10, p11, p13, p14, p15, p16;
    // Which of them the file gave: bit 0 for 10, 1 for 11, then 13, 14, 15
    // and 16. A point the file leaves out stays at the origin and is no
    // part of what the dimension draws.
    std::uint8_t pointsGiven = 0x3F;
    // Whether the file gave the point of that group code (10, 11, 13 .. 16).
    bool Given(int code) const;
    // Where the dimension's block goes (world): a move of its contents,
    // nothing when the file gives none.
    Vector3 blockOffset;
    double rotation = 0.0;   // rotated dimensions
    double measurement = 0.0;
    std::string text;
    std::int32_t block = -1;
    Vector3 normal{0.0, 0.0, 1.0};

    // Aligned and rotated.
    const Point3& XLine1Point() const { return p13; }
    const Point3& XLine2Point() const { return p14; }
    const Point3& DimLinePoint() const { return p10; }
    const Point3& TextPosition() const { return p11; }
    // Diametric and radial.
    const Point3& ChordPoint() const { return p15; }
    const Point3& FarChordPoint() const { return p10; }
    const Point3& Centre() const { return p10; }
    // Three-point angular: the vertex and the two extension-line points.
    const Point3& AngularVertex() const { return p15; }
    // Two-line angular: each line's two points, and the arc point.
    const Point3& Line1Start() const { return p13; }
    const Point3& Line1End() const { return p14; }
    const Point3& Line2Start() const { return p15; }
    const Point3& Line2End() const { return p10; }
    const Point3& ArcPoint() const { return kind == Kind::Angular2Line ? p16 : p10; }
};

class Leader : public Entity {
public:
    Leader() : Entity(EntityType::Leader) {}
    bool GetGeomExtents(const Database& db, Extents& out) const override;
    std::vector<Point3> vertices;
    bool hasArrowhead = true;
    bool splined = false;
    bool hasHookLine = false;
    bool hookLineOnXDirection = false;   // group 74
    Vector3 annotationDirection{1.0, 0.0, 0.0};
    double annotationWidth = 0.0;
    double annotationHeight = 0.0;
    Vector3 normal{0.0, 0.0, 1.0};
};

// Kinds the import reports or skips, with nothing more than the common
// properties.
class OtherEntity : public Entity {
public:
    explicit OtherEntity(EntityType type) : Entity(type) {}
    // Its kind as the file names it (e.g. "MULTILEADER", "SHAPE").
    std::string name;
};

} // namespace cad
