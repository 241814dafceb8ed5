#pragma once
// What a drawing view reads and changes of the program round it: the
// program-wide preferences that steer its cursor, tools and opening, the
// attributes copied for Apply Attributes, the command router its commands
// and checks go through, and the idle work a long tool loop lets run. The
// application implements it and hands it to each view it creates; a view
// without one (a view on its own, as in tests) takes the preferences'
// defaults and routes commands to itself.

class AttributeSet;
class CCommandRouter;

class IViewSettings {
public:
    virtual ~IViewSettings() = default;

    // The cross-hair cursor in place of the arrow.
    virtual bool CrossCursor() const = 0;
    // The title field shows the cursor's position in place of the title.
    virtual bool ShowCursorPosition() const = 0;
    virtual void SetShowCursorPosition(bool on) = 0;
    // A new, unsaved drawing opens scrolled to the centre of its page.
    virtual bool OpenAtCenter() const = 0;
    // A click (not a press and drag) starts a line, polygon or curve.
    virtual bool ClickStartsLines() const = 0;
    // New dimensions are tied to what they measure.
    virtual bool LinkedDimensions() const = 0;
    // Mirror makes mirrored copies (the Mirror Setup dialog's choice).
    virtual int MirrorCopy() const = 0;
    virtual void SetMirrorCopy(int choice) = 0;

    // The attributes Copy Attributes took and Apply Attributes applies.
    virtual AttributeSet& CopiedAttributes() = 0;
    // The program's command route: checks and commands go through it as a
    // menu item's would.
    virtual CCommandRouter& Router() = 0;
    // Lets the program's idle work run during a long loop of the view.
    virtual void RunIdleWork() = 0;
};
