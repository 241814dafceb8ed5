#pragma once
// A vertex link: ties one vertex of a drawing object to the other vertices
// of its link group, so that when one of them moves the others follow. Links
// with a negative key tie an associative dimension to the edge it measures.
//
// While a file is read or written a link names its object by a file-local
// number instead of a pointer, and is then not live.

#include "platform/Object.h"

#include <cstdint>

class CVQShape;

class CLinkVertex : public CObject {
    DECLARE_SERIAL(CLinkVertex)
public:
    // Key 0, no object, vertex 0, not live.
    CLinkVertex() = default;
    CLinkVertex(const CLinkVertex& other) = default;
    CLinkVertex& operator=(const CLinkVertex& other) = default;
    // A live link.
    CLinkVertex(std::int32_t key, CVQShape* shape, std::int32_t vertex)
        : m_key(key), m_pShape(shape), m_vertex(vertex), m_live(true) {}
    ~CLinkVertex() override = default;

    // The key, the object as a reference (it belongs to its layer), the
    // vertex. A link read back is live. A link that is not live names no
    // object in an archive and is stored with a null reference.
    void Serialize(CArchive& ar) override;

    // The object when live, else null.
    CVQShape* Shape() const { return m_live ? m_pShape : nullptr; }

    // The link group: positive for vertex links, negative for a dimension's.
    std::int32_t m_key = 0;
    CVQShape* m_pShape = nullptr;    // not owned; meaningful while live
    std::int32_t m_number = 0;       // the file-local number while not live
    std::int32_t m_vertex = 0;       // index of the shape point
    bool m_live = false;
};
