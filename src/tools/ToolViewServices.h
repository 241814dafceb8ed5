#pragma once
// What the drawing tools ask of the drawing view they track in: all that
// drawing objects ask (ShapeViewServices.h), and the few services only
// tools use: grid length snapping, the view's cursor-snap mode, recording
// an undo step and the program's settings a tool reads. The drawing view
// implements it; tools never see the view's own class nor the application.

#include "model/PointSnap.h"
#include "model/ShapeViewServices.h"

class CEdge;
class CVQAssocDim;

class IToolViewServices : public IShapeViewServices {
public:
    // Moves to so that its distance from from is a whole multiple of the
    // grid step, along the same direction; nothing without a grid.
    virtual void SnapLengthToGrid(const LongPoint& from, LongPoint& to) = 0;
    // The view's cursor-snap mode (PointSnap.h): what the hint and the
    // position read-out snap to while a tool tracks.
    virtual PointSnapMode::Value GetPointSnapMode() = 0;
    virtual void SetPointSnapMode(PointSnapMode::Value mode) = 0;
    // Records an undo step named by the string id: the drawing as it is now.
    virtual void RecordUndoStep(int actionStringId) = 0;
    // The program's idle work (the command states) after a tracked point
    // has moved.
    virtual void RunIdleWork() = 0;
    // Whether a click, not a press, starts a line or polygon (the program's
    // setting).
    virtual bool ClickStartsLines() = 0;
    // The client rectangle in which the drawing shows (inside the rulers and
    // scroll bars), and the whole client size.
    virtual RECT GetDrawingAreaRect() = 0;
    virtual SIZE GetClientSize() = 0;
    // Opens the in-place editor on a text object of the drawing, so that
    // the user types into it at once.
    virtual void BeginTextEdit(CVQShape* text) = 0;

    // ---- what the dimension tools ask
    // Whether new dimensions are tied to what they measure (the program's
    // setting); a view without the program says no.
    virtual bool LinksNewDimensions() { return false; }
    // Ties the dimension's point to the edge of the active layer's object
    // that owns it; otherEnd: the point follows the edge's end point.
    virtual void LinkDimensionToEdge(CVQAssocDim*, int, const CEdge*, bool) {}
    // Ties a radial dimension to the whole object it measures.
    virtual void LinkDimensionToShape(CVQShape*, CVQAssocDim*) {}
    // Links the handles of the active layer's objects under the page point.
    virtual void LinkVerticesAt(POINT, bool, bool) {}
};
