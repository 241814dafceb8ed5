#pragma once
// What the drawing view's attribute commands and popups apply to the
// selected objects (or, with nothing selected, to the drawing's current
// settings): pen, text settings, opacity and end marks. The view owns one
// and hands it out through CSolvaneView::Attributes().

class CSolvaneView;
class CTransparencyBar;
class PenModel;
class TextParams;

class CAttributeOperations {
public:
    explicit CAttributeOperations(CSolvaneView& view) : m_view(view) {}
    CAttributeOperations(const CAttributeOperations&) = delete;
    CAttributeOperations& operator=(const CAttributeOperations&) = delete;

    // The fill opacity (0 to 255) of the unlocked selected objects, or of
    // the drawing's current fill when none takes it; with parallel the
    // fill of the parallel-line bands. recordUndo files the step first.
    void ApplyFillOpacity(int opacity, bool parallel, bool recordUndo);
    void ApplyDimEndmarkChoice(int choice);
    // The end-mark menu's choice r (style r / 3; column r mod 3: start, both
    // ends, end); -1 cancels.
    void ApplyEndmarkChoice(int choice);
    // The pen's masked parts (1 paint, 2 dash, 4 start mark, 8 end mark, 16
    // position, 32 width, 64 style) into every unlocked selected object, or
    // into the drawing's current pen when none; false when an object refused
    // a part. Records no undo step.
    bool ApplyPenAttributes(const PenModel& pen, int mask);
    // The masked text settings (1 font, 2 justification, 4 vertical
    // alignment, 8 spacing, 16 case) into the unlocked selected objects that
    // carry them, or into the drawing's current settings.
    void ApplyTextParams(const TextParams& params, int mask);
    // The opacity the percentage of a target shows (1 fill, 2 band, 3 pen):
    // the common opacity of the selection, the drawing's current one with
    // nothing selected, -1 when the selected objects differ or the paint is
    // none.
    int GetShownOpacity(int target) const;
    CTransparencyBar* GetOpacityBar() const;

private:
    CSolvaneView& m_view;
};
