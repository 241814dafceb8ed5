#pragma once
// The drawing view's constants that its command groups name without seeing
// the view: the control ids of its child windows and the axis value that
// stands for an axis left alone. The view carries them as its own.

#include "kernel/FixedMath.h"
#include "platform/Win32.h"

struct ViewControls {
    // Control ids of the child windows.
    static constexpr UINT kVerticalScrollBarId = 8000;
    static constexpr UINT kHorizontalScrollBarId = 8001;
    static constexpr UINT kTitleFieldId = 8004;
    static constexpr UINT kZoomFieldId = 8005;
    static constexpr UINT kCornerBoxId = 8007;
    static constexpr UINT kFillSwatchId = 32998;
    static constexpr UINT kLineStyleSampleId = 32999;

    // The axis value that stands for "not moved on this axis".
    static constexpr Fixed kUnsetAxis = Fixed(0x80000000u);
};
