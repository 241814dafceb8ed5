#pragma once
// CLayer: one layer of a drawing: its objects in stacking order (index 0 the
// frontmost), the vertex links among them, its display state, its scale and
// its grid choice. The document owns its layers; a layer owns its objects
// and links.

#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "kernel/ScalePair.h"
#include "model/LinkVertexList.h"
#include "model/VQShapeArray.h"
#include "platform/CString.h"
#include "platform/Object.h"

#include <cstdint>
#include <vector>

class CDrawContext;
class CEdge;
class CMapper;
class CSolvaneDoc;
class CVQShape;
class IShapeViewServices;

class CLayer : public CObject {
    DECLARE_SERIAL(CLayer)
public:
    // The grid choice the document gives its new layers.
    static constexpr int kDefaultGridIndex = 3;

    // An empty layer, shown; grid and scale index are the creator's to set.
    CLayer();
    // Copies the settings, the name and the last link key; no objects, no links.
    CLayer(const CLayer& other);
    // DeleteAllShapes.
    ~CLayer() override;
    CLayer& operator=(const CLayer&) = delete;

    // Grayed, hidden, the name, the scale index and the grid index; then,
    // unless only headers are archived, the objects, the links and the last
    // link key (the links and the key are read only from layers stored under
    // schema 2). Loading refuses links, labels and label owners that name no
    // object of the layer (its own or a member of one of its groups), and
    // labels whose object and owner disagree (a label named by two objects
    // among them).
    void Serialize(CArchive& ar) override;

    // Deletes the links, then the objects.
    void DeleteAllShapes();

    // Draws the objects from the back to index 0, greyed when the layer is
    // grayed and not active, passing over the skip object and, with
    // skipText, the text objects; only objects whose painted area is
    // visible. Nothing when hidden. True when Ctrl+Break stopped it.
    bool Draw(CDrawContext* dc, bool active, bool skipText, const CVQShape* skip) const;
    // The union of the objects' extents (with their pens unless
    // geometryOnly); an empty layer gives the inverted {0, 0, -1.0, -1.0}.
    void GetExtents(LongRect& out, bool geometryOnly) const;
    // The objects, or with deep the simple objects (a group counts its members).
    int CountShapes(bool deep) const;
    // Whether the object is on the layer or a member of one of its groups at
    // any depth; the groups on the way to a member bring their extents up to
    // date.
    bool ContainsShape(const CVQShape* shape) const;
    // The first object under the device point from the front; with an after
    // object, the next one behind it, wrapping round to the front and ending
    // before it (null when the after object is not on the layer). With
    // intoGroups a group is searched through its members, at any depth, and
    // the member hit is found instead. With skipText text objects are never
    // found.
    CVQShape* FindShapeAt(const POINT& point, const CMapper& mapper, bool skipText, bool intoGroups,
                          const CVQShape* after) const;
    // The objects a search of the rectangle (drawing units) must look at,
    // front first: the candidates of the layer's spatial index, in buffer;
    // or null when the search is better made over m_shapes whole. An object
    // is a candidate when its points or extents, grown by the most a pen of
    // the layer's objects can add (GetPenReach), meet the rectangle.
    const std::vector<CVQShape*>* ShapesNear(const LongRect& rect, std::vector<CVQShape*>& buffer) const;
    // The rectangle in drawing units that holds every object a hit test at
    // the device point can find (pens, end marks and margin pixels of
    // tolerance included); false when the mapping cannot give one.
    static bool HitSearchRect(const POINT& point, const CMapper& mapper, int margin, LongRect& out);
    // The pixels a hit test reaches beyond an object's pen: its tolerance
    // and the mapping's rounding.
    static constexpr int kHitSearchPixels = 8;

    // The first object one of whose edges matches, with the indices of the
    // edge's ends among its shape points.
    CVQShape* FindEdgeOwner(const CEdge& edge, int& startIndex, int& endIndex) const;
    // The objects of the list in stacking order, front first, without
    // objects of other layers (and without locked ones with skipLocked).
    void SortByStackingOrder(std::vector<CVQShape*>& shapes, bool skipLocked) const;
    // The position in the list of the frontmost object the list holds; -1.
    int FindFirstInList(const std::vector<CVQShape*>& shapes) const;
    void UpdateMeasureTexts(IShapeViewServices& view);
    // Palette colours become plain colours, on every object but dimension
    // texts (stationery).
    void ResolvePaletteColors(const CSolvaneDoc& doc);

    // Moves the other layer's links here (its objects having come here
    // too), each group under a fresh key from this layer's counter.
    void TakeLinksFrom(CLayer& other);
    // The new object takes the place of the old one, whose links go and
    // which is deleted; false when the old one is not on the layer.
    bool ReplaceShape(CVQShape* old, CVQShape* replacement);
    // The same for a list, whose objects end up in reverse order.
    bool ReplaceShapeByList(CVQShape* old, const std::vector<CVQShape*>& shapes);

    // Scales the objects from one scale ratio to another (and by the
    // resolution factor unless it is 0) and takes the new scale index. False,
    // with nothing changed, when the objects would outgrow the drawing area.
    // Text objects are asked about once.
    bool RescaleShapes(int newIndex, CSolvaneDoc& doc, const ScalePair& from, const ScalePair& to,
                       double resolutionFactor);
    // RescaleShapes from the layer's scale to that of the new index.
    bool ChangeScale(int newIndex, CSolvaneDoc& doc);

    // While set, Serialize archives the layers' settings without their
    // objects and links (the defaults' layer setup).
    static thread_local bool s_headerOnly;

    // Choice of Layout > Set Grid: 0 none, 1 .. count a choice of the grid
    // table entry of the layer's scale.
    int m_gridIndex = 0;
    // 1-based index into the document's scale table, -1 its custom ratio.
    int m_scaleIndex = 0;
    BYTE m_hidden = 0;
    // Drawn greyed unless it is the active layer.
    BYTE m_grayed = 0;
    // UTF-8.
    CString m_name;
    // Owned; index 0 the frontmost.
    CVQShapeArray m_shapes;
    CLinkVertexList m_links;
    // The last key given to a group of links; new keys count up from it.
    std::int32_t m_lastLinkKey = 0;

    // The most the pen of any object on the layer adds to the points and
    // extents the spatial index files it under: its width and, with end
    // marks, the longest mark, and a point to spare. A layer of thin pens
    // is searched a few points around a click rather than by the widest
    // pen there could be. Kept until the objects or a pen change.
    Fixed GetPenReach() const;

private:
    // The objects' links, labels and label owners stay on the layer.
    void CheckReferences() const;

    // GetPenReach's answer, and what it was found for.
    mutable Fixed m_penReach = 0;
    mutable CVQShapeArray::ContentsMark m_penReachContents;
    mutable std::uint64_t m_penReachChanges = 0;
    mutable bool m_penReachKnown = false;
};
