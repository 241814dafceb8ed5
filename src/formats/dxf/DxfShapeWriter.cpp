/*
 * Sends each drawing object to the WriteDXFObject overload for its kind. WriteDXFShape builds a
 * visitor around the context, and the shape's Accept is expected to call back the Visit method of
 * its kind, which passes context and shape on. A group passes the same visitor to its members, so
 * nested groups come out flat, all written with one context. Writers of compound shapes come back
 * in through WriteDXFShape for their pieces.
 */
#include "formats/dxf/DxfShapeWriter.h"

#include "dims/VQAngularDim.h"
#include "dims/VQAssocDim.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "formats/dxf/DxfOutput.h"
#include "model/VQArcShape.h"
#include "model/VQCircle.h"
#include "model/VQDimStr.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQText.h"

namespace {

// The static type of the shape picks the overload, so the parameter type of the calling Visit
// method decides which writer runs. The result is true even when the writer puts out nothing, as
// for an arc without geometry.
template <class Kind>
bool WriteObject(const DxfContext& c, const Kind& shape)
{
    WriteDXFObject(c, shape);
    return true;
}

} // namespace

// The visitor holds only a reference to the context, so it must not outlive this call.
void WriteDXFShape(const DxfContext& c, const CVQShape& shape)
{
    DxfShapeWriter writer(c);
    shape.Accept(writer);
}

// The members from the tail (the rear-most) to the head (the front-most).
bool DxfShapeWriter::VisitGroup(const CVQGroupShape& group)
{
    const std::vector<CVQShape*>& members = group.GetMembers();
    // Entities are written in file order, so a reader that draws them in that order paints the
    // front members last, over the rear ones.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        (*it)->Accept(*this);
    return true;
}

bool DxfShapeWriter::VisitLine(const CVQLineShape& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitParallelLine(const CVQParallelLine& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitPolygon(const CVQPolygonShape& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitParallelPolygon(const CVQParallelPolygon& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitRectangle(const CVQRectangle& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitRndRectangle(const CVQRndRectangle& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitEllipse(const CVQEllipse& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitCircle(const CVQCircle& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitArc(const CVQArcShape& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitMetaPoly(const CVQMetaPolyShape& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitText(const CVQText& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitDimStr(const CVQDimStr& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitAssocDim(const CVQAssocDim& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitLineDim(const CVQLineDim& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitRadialDim(const CVQRadialDim& shape) { return WriteObject(m_context, shape); }
bool DxfShapeWriter::VisitAngularDim(const CVQAngularDim& shape) { return WriteObject(m_context, shape); }
