#pragma once
// The Arrange commands of a drawing view: stacking order, groups, locks,
// rotation to fixed angles, flips, alignment and distribution of the
// selected objects.

#include "kernel/FixedMath.h"
#include "view/commands/ViewCommands.h"

class CVQShape;

class CArrangeCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    // Arrange
    void OnArrangeBringToFront();
    void OnArrangeSendToBack();
    void OnArrangeMoveForward();
    void OnArrangeMoveBack();
    void OnArrangeGroup();
    void OnUpdateArrangeGroup(CCmdUI* ui);
    void OnArrangeUngroup();
    void OnUpdateArrangeUngroup(CCmdUI* ui);
    void OnArrangeRotate();
    void OnArrangeRotateToZero();
    void OnArrangeFlipHorizontal();
    void OnArrangeFlipVertical();
    void OnArrangeAlignAgain();
    void OnUpdateArrangeAlignAgain(CCmdUI* ui);
    void OnArrangeDistributeOnLine();
    void OnUpdateDistributableSelection(CCmdUI* ui);
    void OnArrangeLock();
    void OnUpdateArrangeLock(CCmdUI* ui);
    void OnArrangeUnlock();
    void OnUpdateArrangeUnlock(CCmdUI* ui);
    void OnAlignDistribute(UINT id);
    void FlipSelection(bool vertical);
    // Moves every selected object's point (by the selected flags) onto the
    // target, or with none onto the nearest grid point.
    void AlignSelectionTo(const LongPoint* target);
    // The point of an object that the flags choose: the datum, or from the
    // extents x by 4 (left), 16 (right) or both (the middle) and y by 2
    // (top), 8 (bottom) or both; an axis the flags do not name is unset.
    static LongPoint FlaggedPoint(const CVQShape& shape, int flags);
    void DistributeSelection(bool byDatum, bool vertical);
    // More than one selected object takes part in a distribution.
    bool HasDistributableSelection();

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
};
