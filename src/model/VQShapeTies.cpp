// The shape base's ties to other classes of the model: the index that files
// it, the label attached to it (with the archive form and the deep copy that
// carry the label) and the edges it gives. Kept apart from the base's own
// members so that the base does not depend on the index, the label's kind or
// the edges, which depend on it.

#include "model/VQShape.h"

#include "model/Edge.h"
#include "model/ShapeIndex.h"
#include "model/ShapeKinds.h"
#include "model/VQDimStr.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/PackedFields.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// The index entry

CVQShape::~CVQShape()
{
    if (m_pIndex)
        m_pIndex->Forget(m_indexSlot);
}

void CVQShape::NoteGeometryChanged()
{
    if (m_pIndex)
        m_pIndex->Changed(m_indexSlot);
}

// ---------------------------------------------------------------------------
// Archive form and copies

void CVQShape::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_pen;
        PackedFields<40> fields;
        fields << m_rotation << m_datumCode << m_datum.x << m_datum.y;
        fields << m_extents.left << m_extents.top << m_extents.right << m_extents.bottom;
        fields << BYTE(m_locked ? 1 : 0);
        // Nearly every object has no information and no label: five empty
        // strings (a zero length each) and a null object go with the rest.
        const bool bare = m_info.AllEmpty() && !m_pLabel;
        if (bare)
            fields << BYTE(0) << BYTE(0) << BYTE(0) << BYTE(0) << BYTE(0) << WORD(0);
        fields.WriteTo(ar);
        if (bare)
            return;
        // Read through the const view: the writable one would make the
        // strings' block for an object that has none.
        for (const CString& field : std::as_const(m_info))
            ar << field;
        ar.WriteObject(m_pLabel);
        return;
    }
    ar >> m_pen >> m_rotation >> m_datumCode >> m_datum.x >> m_datum.y;
    ar >> m_extents.left >> m_extents.top >> m_extents.right >> m_extents.bottom;
    NoteGeometryChanged();
    BYTE locked = 0;
    ar >> locked;
    m_locked = locked == 1 ? 1 : 0;
    // Read aside: nearly every object has no information, and writing into
    // its fields would make their block only for Compact to free it again.
    InfoArray::Strings info;
    for (CString& field : info)
        ar >> field;
    if (std::all_of(info.begin(), info.end(), [](const CString& field) { return field.empty(); }))
        m_info = InfoArray();
    else
        m_info = info;
    // The label belongs to its layer; this is only a reference to it. A
    // shape that is its own label comes only from a damaged archive.
    m_pLabel = ar.ReadReference<CVQDimStr>();
    if (m_pLabel == this)
        throw CArchiveException(CArchiveException::badIndex);
}

std::unique_ptr<CVQShape> CVQShape::CreateCopy() const
{
    // Buffers of a size most shapes fit: a copy is made for each object of a
    // duplication, a rotation or a measurement, so they stay small.
    CMemFile file(512);
    {
        CArchive ar(&file, CArchive::store, 512);
        ar.WriteObject(this);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load, 512);
    std::unique_ptr<CVQShape> copy(ar.ReadObject<CVQShape>());
    ar.Close();
    // The label was read as a reference, so nothing owns it yet: it goes with
    // the copy. Whatever else came only as a reference is not part of the
    // copy: the owner of a copied label among them. A copy of a label
    // therefore has no owner; it never points at one that is freed here.
    CVQDimStr* label = copy ? copy->m_pLabel : nullptr;
    if (label)
        label->m_pOwner = copy.get();
    if (copy && IsShapeKind<CVQDimStr>(*copy))
        static_cast<CVQDimStr*>(copy.get())->m_pOwner = nullptr;
    std::vector<CObject*> rest = ar.TakeUnownedObjects();
    std::erase(rest, label);
    // A member of a copied group may have a label, or a label in it an
    // owner, that stayed outside the group: the copy keeps neither pointer.
    const CRuntimeClass* shapeClass = CVQShape::GetThisClass();
    for (CObject* object : rest) {
        if (!object->IsKindOf(shapeClass))
            continue;
        auto* shape = static_cast<CVQShape*>(object);
        if (CVQDimStr* own = shape->m_pLabel; own && own->m_pOwner == shape)
            own->m_pOwner = nullptr;
        if (auto* loose = ShapeAs<CVQDimStr>(shape); loose && loose->m_pOwner &&
                                                             loose->m_pOwner->m_pLabel == loose)
            loose->m_pOwner->m_pLabel = nullptr;
    }
    for (CObject* object : rest)
        delete object;
    return copy;
}

void CVQShape::DeleteCopy(CVQShape* copy)
{
    if (!copy)
        return;
    copy->DeleteAttachedLabel();
    delete copy;
}

// ---------------------------------------------------------------------------
// The attached label

CVQDimStr* CVQShape::SetAttachedLabel(CVQDimStr* label)
{
    if (m_pLabel != label)
        DeleteAttachedLabel();
    m_pLabel = label;
    if (label)
        label->m_pOwner = this;
    return label;
}

void CVQShape::DeleteAttachedLabel()
{
    if (!m_pLabel)
        return;
    // A label that still stands in a layer belongs to it: the caller takes it
    // out of the layer first (or detaches it instead).
    assert(!m_pLabel->IsHeldByLayer());
    delete m_pLabel;
    m_pLabel = nullptr;
}

CVQDimStr* CVQShape::DetachLabel()
{
    CVQDimStr* label = m_pLabel;
    m_pLabel = nullptr;
    return label;
}

// ---------------------------------------------------------------------------
// Edges

std::unique_ptr<CEdge> CVQShape::CreateEdge(int) const
{
    return nullptr;
}
