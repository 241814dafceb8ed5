#pragma once
// CRotateSketcher: the free rotation of the selection (the rotate tool).
// The user drags a handle round a dial: the direction from the pivot to the
// pointer sets the angle in whole degrees (steps of 5, of 1 with Ctrl), or,
// after Shift once or twice, the minutes or the seconds of it, each full
// turn of the pointer sweeping 0 to 59. Ctrl goes back one unit. While it
// runs, a wireframe of the selection turned by the angle follows; the
// release turns the selection as one undo step "Rotate".
//
// By default the pivot lies 20 pixels behind the pressed point in the
// direction of the current angle, so the press grabs a handle in front of
// it and every object turns about its own centre. With Alt held at the
// press the pivot is the pressed point and everything turns about it.

#include "model/TrackContext.h"
#include "tools/Sketcher.h"

class CDC;

// What the rotate tool asks of the view beyond the tool services: the
// selection's wireframe and the rotation with its pending undo snapshot.
class IRotateSelectionServices {
public:
    virtual ~IRotateSelectionServices() = default;
    // The selection drawn as a wireframe under the rotation record.
    virtual void DrawSelectionTrack(CDC* dc, const TrackRotation* transform) = 0;
    virtual void BeginPendingUndo() = 0;
    virtual void CommitPendingUndo(int actionStringId) = 0;
    virtual void DiscardPendingUndo(bool restore) = 0;
    // Turns the unlocked selected objects; false when an object tied to one
    // of them is locked.
    virtual bool RotateSelection(Fixed angle, int pivotCode, const LongPoint* pivot) = 0;
    // The object kept for the Resize palette is forgotten.
    virtual void ClearResizeShape() = 0;
};

class CRotateSketcher : public CSketcher {
public:
    // The dial's units.
    enum : short { kDegrees = 0, kMinutes = 1, kSeconds = 2 };

    // initialAngle: the single selected object's rotation (else 0);
    // pivotBehind: Alt was not held; refPoint (not owned, may be null): the
    // point everything turns about instead.
    CRotateSketcher(Fixed initialAngle, bool pivotBehind, const LongPoint* refPoint,
                    IRotateSelectionServices& selection);

    void Begin(CDC* dc, const LongPoint& start) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    void AddPoint(const LongPoint& point) override;
    void Update(const LongPoint& point) override;

    // The rotation the release applies: the dial's angle less the initial one.
    Fixed GetRotation() const;
    // The rotation record the wireframe and the release use.
    TrackRotation GetTrackRotation() const;

    Fixed m_angle = 0;
    short m_unit = kDegrees;
    BYTE m_bPivotBehind = 1;
    LongPoint m_ptPivot{0, 0};
    LongPoint m_ptCurrent{0, 0};
    short m_degrees = 0;
    short m_minutes = 0;
    short m_seconds = 0;
    Fixed m_initialAngle = 0;
    const LongPoint* m_pRefPoint = nullptr;

private:
    IRotateSelectionServices& m_selection;
};
