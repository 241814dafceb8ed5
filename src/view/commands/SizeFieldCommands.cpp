// The Resize palette's fields of a drawing view: what they show of the
// object they edit, and Abs, Rel, Select Pt. and Apply (Apply puts the record
// onto the object as one undo step).

#include "view/commands/SizeFieldCommands.h"

#include "dims/VQAngularDim.h"
#include "dims/VQRadialDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "kernel/DimUnit.h"
#include "model/ShapeKinds.h"
#include "model/ShapeReplacements.h"
#include "model/VQDimStr.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "tools/ToolViewServices.h"
#include "view/SelectionOperations.h"
#include "view/Viewport.h"
#include "view/commands/ViewEditor.h"
#include "widgets/FillWnd.h"

#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Narrows a 64-bit value to Fixed. Relative values are differences of two lengths or angles and
// may lie outside Fixed; they stop at its limits here instead of wrapping around.
Fixed ClampedFixed(std::int64_t v)
{
    return Fixed(std::clamp<std::int64_t>(v, std::numeric_limits<Fixed>::min(), std::numeric_limits<Fixed>::max()));
}

// Yields null when the update comes from something other than a widget, such as a menu action, so
// callers must test the result.
QWidget* ControlOf(const CCmdUI* ui)
{
    return qobject_cast<QWidget*>(ui->m_pOther);
}

void ShowControl(CCmdUI* ui, bool show)
{
    if (QWidget* control = ControlOf(ui))
        control->setVisible(show);
}

bool ControlHasFocus(const CCmdUI* ui)
{
    const QWidget* control = ControlOf(ui);
    return control && control->hasFocus();
}

}  // namespace

const CCommandMap& CSizeFieldCommands::CommandMap()
{
    using C = CSizeFieldCommands;
    // The update range ends at Select Pt. while the command range goes on to Apply, so this map
    // gives Apply no update handler. Ids in the command range that are not buttons end in the
    // default case of OnEditFieldCommand.
    static const CCommandMap map = CCommandMap()
        .UpdateRange(kCmdResizeAbsolute, kCmdResizeSelectPoint, &C::OnUpdateEditFields)
        .CommandRange(kCmdResizeAbsolute, kCmdResizeApply, &C::OnEditFieldCommand);
    return map;
}

// Runs once for each control id and fills in that one control. The values shown come from the
// editor's resize record, not straight from the object; the object is read again only to work out
// differences in relative mode.
void CSizeFieldCommands::OnUpdateEditFields(CCmdUI* ui)
{
    if (!m_editor.Document())
        return;
    m_editor.ChooseResizeShape();
    const UINT id = ui->m_nID;
    const SizeFieldsDescriptor* descriptor = m_editor.ResizeShape() ? m_editor.ResizeShape()->GetSizeFieldsDescriptor() : nullptr;
    const std::span<const SizeFieldsEntry> fields = SizeFields(descriptor);
    const bool pointEditing = descriptor && descriptor[0].id == kEditCoordinatesTitle;
    const bool relative = m_editor.IsRelativeMode();

    // The object's values now, to show the record relative to them.
    ResizeInfo current;
    if (m_editor.ResizeShape()) {
        // When coordinates are edited, slot 2's integer goes in along with the picked point, so
        // that the values read belong to the same point as the record.
        if (pointEditing)
            current.m_slots[2].integer = m_editor.ResizeRecord().m_slots[2].integer;
        // GetResizeInfo gets a local copy, so the editor's own picked point cannot change during
        // an update.
        int picked = m_editor.PickedPoint();
        m_editor.ResizeShape()->GetResizeInfo(current, picked);
    }
    const CDimUnit& units = m_editor.Document()->DimUnit();
    const ScalePair scale = m_editor.Services().GetActiveLayerScale();
    const int ratio[2] = {scale.numerator, scale.denominator};
    // Absolute mode shows the record's length, relative mode its distance from the object's
    // present one: a record of 500 on an object at 300 shows as 500 or as 200, before conversion
    // by the layer's scale and the units. The subtraction is done in 64 bits and clamped
    // afterwards.
    auto lengthText = [&](int slot) {
        std::int64_t v = m_editor.ResizeRecord().m_slots[size_t(slot)].length;
        if (relative)
            v -= current.m_slots[size_t(slot)].length;
        return units.FormatValue(units.LengthToValue(ratio, ClampedFixed(v)), false);
    };

    switch (id) {
    case kCmdResizeAbsolute:
        ui->SetCheck(relative ? 0 : 1);
        return;
    case kCmdResizeRelative:
        ui->SetCheck(relative ? 1 : 0);
        return;
    case kCmdResizeTitle:
        ui->SetText(descriptor ? LoadQString(UINT(descriptor[0].id)) : QString());
        return;
    case kCmdResizePositionX:
    case kCmdResizePositionY:
        if (ControlHasFocus(ui))
            return;
        ui->SetText(m_editor.ResizeShape()
                        ? CodePage::ToQString(lengthText(id == kCmdResizePositionX ? ResizeInfo::kDatumX
                                                                                    : ResizeInfo::kDatumY))
                        : QString());
        return;
    case kCmdResizeSelectPoint:
        ui->Enable(descriptor != nullptr);
        return;
    default:
        break;
    }
    // Label g, field g, descriptor entry g and record slot g belong together. The label ids must
    // be consecutive and end before the first field id, or a label would be taken for a field.
    if (id >= kCmdResizeLabelFirst && id < kCmdResizeFieldFirst) {
        const size_t g = id - kCmdResizeLabelFirst;
        const bool shown = g < fields.size();
        if (shown)
            ui->SetText(LoadQString(UINT(fields[g].id)));
        ShowControl(ui, shown);
        return;
    }
    if (id >= kCmdResizeFieldFirst && id <= kCmdResizeFieldLast) {
        const size_t g = id - kCmdResizeFieldFirst;
        // The palette has a fixed set of controls; with 3 entries in the descriptor, fields 0 to 2
        // show and the others are hidden.
        const bool shown = g < fields.size();
        ShowControl(ui, shown);
        if (!shown)
            return;
        // With no point picked there are no coordinates to show, so the fields stay visible but
        // blank. This comes before the focus test, so a field being typed in is blanked too.
        if (pointEditing && m_editor.PickedPoint() == -1) {
            ui->SetText(QString());
            return;
        }
        // Typing is not disturbed by the idle update.
        if (ControlHasFocus(ui))
            return;
        const ResizeInfo::Slot& slot = m_editor.ResizeRecord().m_slots[g];
        CString text;
        // Only angles and lengths follow relative mode; reals and integers show the record's value
        // in both modes.
        switch (fields[g].value) {
        case kSizeFieldReal:
            text.Format("%g", slot.real);
            break;
        case kSizeFieldInteger:
            text.Format("%d", int(slot.integer));
            break;
        case kSizeFieldAngle: {
            std::int64_t angle = slot.angle;
            if (relative)
                angle -= current.m_slots[g].angle;
            text = units.FormatAngle(ClampedFixed(angle), false);
            break;
        }
        case kSizeFieldLength:
            text = lengthText(int(g));
            break;
        default:
            break;
        }
        ui->SetText(CodePage::ToQString(text));
    }
}

// The mode buttons and Select Pt. only change the editor's state and return. Apply alone goes on
// below the switch, where it changes the object inside a pending undo step that ends either
// committed or discarded.
void CSizeFieldCommands::OnEditFieldCommand(UINT id)
{
    switch (id) {
    case kCmdResizeAbsolute:
        m_editor.SetRelativeMode(false);
        return;
    case kCmdResizeRelative:
        m_editor.SetRelativeMode(true);
        return;
    case kCmdResizeSelectPoint:
        m_editor.BeginModeTool(kModeToolVertexPick, kHintClickPoint, PointSnapMode::Objects);
        return;
    case kCmdResizeApply:
        break;
    default:
        return;
    }
    CVQShape* shape = m_editor.ResizeShape();
    CLayer* layer = m_editor.ActiveLayer();
    if (!shape || !layer || !m_editor.Document())
        return;
    // A linked dimension measures its objects: its measured values are not
    // typed.
    if (IsShapeKind<CVQRadialDim>(*shape) || IsShapeKind<CVQAngularDim>(*shape)) {
        CVQShape* partner = nullptr;
        if (m_editor.FindActiveLayerLink(shape, -1, partner)) {
            // These are the dimension's values as they stand, so they must be read before
            // ApplyResizeInfo changes the shape.
            ResizeInfo now;
            now.m_slots[2].integer = m_editor.ResizeRecord().m_slots[2].integer;
            int picked = m_editor.PickedPoint();
            shape->GetResizeInfo(now, picked);
            m_editor.KeepMeasuredSize(now);
        }
    }
    const SizeFieldsDescriptor* descriptor = shape->GetSizeFieldsDescriptor();
    const bool pointEditing = descriptor && descriptor[0].id == kEditCoordinatesTitle;

    LongRect before;
    // KeptInsidePages needs the extents from before the change, so they are taken ahead of
    // ApplyResizeInfo.
    m_editor.Document()->GetExtents(before, false);
    // Opened before the first change to the shape. Every path from here on must reach
    // CommitPendingUndo or DiscardPendingUndo.
    m_editor.BeginPendingUndo();
    // Invalidated once here at its old place and again after the commit at its new one, so that
    // both areas are repainted.
    m_editor.Services().InvalidateShape(shape, true);
    shape->ApplyResizeInfo(m_editor.ResizeRecord(), m_editor.PickedPoint());
    CommitShapeReplacements(layer->m_links);
    shape->ApplyDimFormat(m_editor.Viewport().Mapper());
    shape->UpdateMeasureText(m_editor.Services());
    m_editor.Document()->SetModifiedFlag();

    // Linked shapes follow before the page test, so the test sees the drawing with their changes
    // in it. If the links refuse, the page test is skipped.
    const bool propagated = m_editor.Selecting().PropagateShapeLinks(shape);
    const bool inside = propagated && m_editor.Document()->KeptInsidePages(before);
    if (inside) {
        m_editor.CommitPendingUndo(kUndoResize);
        m_editor.Services().InvalidateShape(shape, true);
        // Coordinates have been applied to the picked point, so the editor lets go of it; after a
        // refused change it is kept.
        if (pointEditing)
            m_editor.ForgetEditedPoint();
    }
    // The next update reads the object afresh.
    m_editor.ClearResizeShape();
    if (inside)
        return;
    // Either refusal drops the whole pending step. The flag then picks the message: links that
    // went through mean the page test failed, otherwise a tie to something locked stopped the
    // change.
    m_editor.DiscardPendingUndo(true);
    AfxMessageBox(propagated ? kMsgCannotResizeOutside : kMsgTiedToLocked, MB_OK);
}
