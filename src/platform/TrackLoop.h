#pragma once
// What the drag loops of the drawing view and its objects (handle drags,
// the selection drags, the marquee) make of one event of their tracking
// source, and how often they scroll while the pointer is held outside the
// viewport.

#include "platform/TrackSource.h"
#include "platform/Win32.h"
#include "platform/KeyState.h"

// How often a tracking loop scrolls the view while the pointer is held
// outside the viewport, in milliseconds; the view's own scrolling is paced
// the same.
constexpr UINT kAutoScrollInterval = 50;

enum class TrackStep {
    Update,   // the pointer moved or a key changed: evaluate the point again
    Finish,   // the left button went up
    Cancel,   // Escape, a right press, or the mouse was taken away
    Tick,     // the pacing timer: scroll one step
    Ignore,
};

constexpr TrackStep ClassifyTrackEvent(const TrackEvent& e)
{
    switch (e.type) {
    case TrackEventType::MouseMove:
    case TrackEventType::KeyUp:
        return TrackStep::Update;
    case TrackEventType::KeyDown:
        return e.key == VK_ESCAPE ? TrackStep::Cancel : TrackStep::Update;
    case TrackEventType::MouseUp:
        return e.button == MK_LBUTTON ? TrackStep::Finish : TrackStep::Ignore;
    case TrackEventType::MouseDown:
        return e.button == MK_RBUTTON ? TrackStep::Cancel : TrackStep::Ignore;
    case TrackEventType::CaptureLost:
        return TrackStep::Cancel;
    case TrackEventType::Timer:
        return TrackStep::Tick;
    case TrackEventType::DoubleClick:
        return TrackStep::Ignore;
    }
    return TrackStep::Ignore;
}
