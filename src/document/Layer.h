#pragma once
// CLayer: one layer of a drawing: its objects in stacking order (index 0 the
// frontmost), the vertex links among them, its display state, its scale and
// its grid choice. The document owns its layers; a layer owns its objects
// and links.

#include "model/LongRect.h"
#include "platform/CString.h"
#include "platform/Object.h"

#include <cstdint>

class CLayer : public CObject {
    DECLARE_SERIAL(CLayer)
public:
    // The grid choice the document gives its new layers.
    static constexpr int kDefaultGridIndex = 3;

    // An empty layer, shown; grid and scale index are the creator's to set.
    CLayer();
    // Copies the settings and the name, not the objects and links.
    CLayer(const CLayer& other);
    ~CLayer() override;
    CLayer& operator=(const CLayer&) = delete;

    // Grayed, hidden, the name, the scale index and the grid index; then,
    // unless only headers are archived, the objects and the links with the
    // last link key (links only under schema 2).
    void Serialize(CArchive& ar) override;

    // The union of the objects' extents (with their pens unless
    // geometryOnly); an empty layer gives the inverted {0, 0, -1.0, -1.0}.
    void GetExtents(LongRect& out, bool geometryOnly) const;

    // While set, Serialize archives the layers' settings without their
    // objects and links (the defaults' layer setup).
    static bool s_headerOnly;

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
    // The last key given to a group of links; new keys count up from it.
    std::int32_t m_lastLinkKey = 0;
};
