// The Resize palette's side in the view: which object its fields edit, what
// they show, how typed values are read into the record and how Apply puts
// the record onto the object as one undo step. Also the fill opacity the
// opacity slider sets, and whether the Show Size palette is on screen.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/SizeFieldCommands.h"

#include "dims/DimUnit.h"
#include "dims/VQAngularDim.h"
#include "dims/VQDimStr.h"
#include "dims/VQRadialDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/ShapeReplacements.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "widgets/FillWnd.h"

#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

std::function<bool()>& SizeReadoutQuery()
{
    static std::function<bool()> query;
    return query;
}

Fixed ClampedFixed(std::int64_t v)
{
    return Fixed(std::clamp<std::int64_t>(v, std::numeric_limits<Fixed>::min(), std::numeric_limits<Fixed>::max()));
}

// The text without the blanks round it, and without a leading plus sign,
// which the number readers below do not take.
std::string TrimmedNumber(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    std::string s = text.substr(first, last - first + 1);
    if (!s.empty() && s[0] == '+')
        s.erase(0, 1);
    return s;
}

// A whole text that is a finite number; the decimal point is always a
// point, whatever the desktop's locale.
bool ReadReal(const std::string& text, double& out)
{
    const std::string s = TrimmedNumber(text);
    if (s.empty())
        return false;
    double v = 0.0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// A whole text that is an integer in the record's 32-bit range.
bool ReadInteger(const std::string& text, std::int32_t& out)
{
    const std::string s = TrimmedNumber(text);
    if (s.empty())
        return false;
    std::int32_t v = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (error != std::errc() || end != s.data() + s.size())
        return false;
    out = v;
    return true;
}

bool IsDimensionText(const CVQShape* shape)
{
    return shape->IsKindOf(RUNTIME_CLASS(CVQDimStr));
}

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

std::function<void()>& ResizePaletteFocus()
{
    static std::function<void()> focus;
    return focus;
}

}  // namespace

void CSolvaneView::SetResizePaletteFocus(std::function<void()> focus)
{
    ResizePaletteFocus() = std::move(focus);
}

void CSolvaneView::Impl::FocusResizePalette()
{
    if (m_view.m_pResizeShape && ResizePaletteFocus())
        ResizePaletteFocus()();
}

// Whether the Show Size palette is on screen, as the main window
// answers it (false without a main window).
bool CSolvaneView::IsSizeReadoutVisible()
{
    const std::function<bool()>& query = SizeReadoutQuery();
    return query && query();
}

void CSolvaneView::SetSizeReadoutQuery(std::function<bool()> query)
{
    SizeReadoutQuery() = std::move(query);
}

const CCommandMap& CSizeFieldCommands::CommandMap()
{
    using C = CSizeFieldCommands;
    static const CCommandMap map = CCommandMap()
        .UpdateRange(kCmdResizeAbsolute, kCmdResizeSelectPoint, &C::OnUpdateEditFields)
        .CommandRange(kCmdResizeAbsolute, kCmdResizeApply, &C::OnEditFieldCommand);
    return map;
}

void CSolvaneView::Impl::ChooseResizeShape()
{
    if (m_view.m_modeTool == kModeToolFillet) {
        m_view.m_pResizeShape = nullptr;
        return;
    }
    CVQShape* chosen = nullptr;
    for (auto it = m_view.m_selection.rbegin(); it != m_view.m_selection.rend(); ++it) {
        if (*it && !IsDimensionText(*it)) {
            chosen = *it;
            break;
        }
    }
    if (!chosen || chosen->m_locked || !chosen->GetSizeFieldsDescriptor()) {
        m_view.m_pResizeShape = nullptr;
        return;
    }
    // The same object keeps its record: it may hold typed values.
    if (chosen == m_view.m_pResizeShape)
        return;
    m_view.m_pResizeShape = chosen;
    m_view.m_pickedPoint = -1;
    m_view.m_resizeInfo = ResizeInfo();
    chosen->GetResizeInfo(m_view.m_resizeInfo, m_view.m_pickedPoint);
}

void CSizeFieldCommands::OnUpdateEditFields(CCmdUI* ui)
{
    if (!m_view.m_pDocument)
        return;
    m_view.m_impl->ChooseResizeShape();
    const UINT id = ui->m_nID;
    const SizeFieldsDescriptor* descriptor = m_view.m_pResizeShape ? m_view.m_pResizeShape->GetSizeFieldsDescriptor() : nullptr;
    const std::span<const SizeFieldsEntry> fields = SizeFields(descriptor);
    const bool pointEditing = descriptor && descriptor[0].id == kEditCoordinatesTitle;
    const bool relative = m_view.m_relativeMode != 0;

    // The object's values now, to show the record relative to them.
    ResizeInfo current;
    if (m_view.m_pResizeShape) {
        if (pointEditing)
            current.m_slots[2].integer = m_view.m_resizeInfo.m_slots[2].integer;
        int picked = m_view.m_pickedPoint;
        m_view.m_pResizeShape->GetResizeInfo(current, picked);
    }
    const CDimUnit& units = m_view.m_pDocument->m_dimUnit;
    const ScalePair scale = m_view.GetActiveLayerScale();
    const int ratio[2] = {scale.numerator, scale.denominator};
    auto lengthText = [&](int slot) {
        std::int64_t v = m_view.m_resizeInfo.m_slots[size_t(slot)].length;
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
        ui->SetText(m_view.m_pResizeShape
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
        const bool shown = g < fields.size();
        ShowControl(ui, shown);
        if (!shown)
            return;
        if (pointEditing && m_view.m_pickedPoint == -1) {
            ui->SetText(QString());
            return;
        }
        // Typing is not disturbed by the idle update.
        if (ControlHasFocus(ui))
            return;
        const ResizeInfo::Slot& slot = m_view.m_resizeInfo.m_slots[g];
        CString text;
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

void CSolvaneView::OnEditFieldKillFocus(UINT id, const QString& typed)
{
    if (!m_pResizeShape || !m_pDocument)
        return;
    int slot = -1;
    int kind = kSizeFieldLength;
    if (id >= kCmdResizeFieldFirst && id <= kCmdResizeFieldLast) {
        const std::span<const SizeFieldsEntry> fields = SizeFields(m_pResizeShape->GetSizeFieldsDescriptor());
        const size_t g = id - kCmdResizeFieldFirst;
        if (g >= fields.size())
            return;
        slot = int(g);
        kind = fields[g].value;
    } else if (id == kCmdResizePositionX) {
        slot = ResizeInfo::kDatumX;
    } else if (id == kCmdResizePositionY) {
        slot = ResizeInfo::kDatumY;
    } else {
        return;
    }
    const std::string text = CodePage::FromQString(typed);
    ResizeInfo::Slot& entry = m_resizeInfo.m_slots[size_t(slot)];
    const bool relative = m_relativeMode != 0;
    ResizeInfo current;
    if (relative) {
        current.m_slots[2].integer = m_resizeInfo.m_slots[2].integer;
        int picked = m_pickedPoint;
        m_pResizeShape->GetResizeInfo(current, picked);
    }
    // The parser reads a bare number of the feet-and-inches units by the
    // active layer's scale, which may have changed since the units were
    // last applied.
    CDimUnit units = m_pDocument->m_dimUnit;
    if (const CLayer* layer = m_pDocument->GetActiveLayer())
        units.m_scaleIndex = layer->m_scaleIndex;
    // A text that does not read leaves the entry as it was.
    switch (kind) {
    case kSizeFieldReal: {
        double v = 0.0;
        if (ReadReal(text, v))
            entry.real = v;
        break;
    }
    case kSizeFieldInteger: {
        std::int32_t v = 0;
        if (ReadInteger(text, v))
            entry.integer = v;
        break;
    }
    case kSizeFieldAngle: {
        Fixed angle = 0;
        if (units.ParseAngle(text, angle))
            entry.angle = relative ? ClampedFixed(std::int64_t(angle) + current.m_slots[size_t(slot)].angle) : angle;
        break;
    }
    case kSizeFieldLength: {
        double value = 0.0;
        if (!units.ParseLength(text, value) || !std::isfinite(value))
            break;
        const ScalePair scale = GetActiveLayerScale();
        const int ratio[2] = {scale.numerator, scale.denominator};
        Fixed length = 0;
        units.ValueToLength(length, ratio, value);
        entry.length =
            relative ? ClampedFixed(std::int64_t(length) + current.m_slots[size_t(slot)].length) : length;
        break;
    }
    default:
        break;
    }
}

void CSizeFieldCommands::OnEditFieldCommand(UINT id)
{
    switch (id) {
    case kCmdResizeAbsolute:
        m_view.m_relativeMode = 0;
        return;
    case kCmdResizeRelative:
        m_view.m_relativeMode = 1;
        return;
    case kCmdResizeSelectPoint:
        m_view.BeginModeTool(kModeToolVertexPick, kHintClickPoint, PointSnapMode::Objects);
        return;
    case kCmdResizeApply:
        break;
    default:
        return;
    }
    CVQShape* shape = m_view.m_pResizeShape;
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    if (!shape || !layer || !m_view.m_pDocument)
        return;
    // A linked dimension measures its objects: its measured values are not
    // typed.
    if (shape->IsKindOf(RUNTIME_CLASS(CVQRadialDim)) || shape->IsKindOf(RUNTIME_CLASS(CVQAngularDim))) {
        CVQShape* partner = nullptr;
        if (m_view.m_impl->FindActiveLayerLink(shape, -1, partner)) {
            ResizeInfo now;
            now.m_slots[2].integer = m_view.m_resizeInfo.m_slots[2].integer;
            int picked = m_view.m_pickedPoint;
            shape->GetResizeInfo(now, picked);
            m_view.m_resizeInfo.m_slots[0] = now.m_slots[0];
            m_view.m_resizeInfo.m_slots[1] = now.m_slots[1];
        }
    }
    const SizeFieldsDescriptor* descriptor = shape->GetSizeFieldsDescriptor();
    const bool pointEditing = descriptor && descriptor[0].id == kEditCoordinatesTitle;

    LongRect before;
    m_view.m_pDocument->GetExtents(before, false);
    m_view.BeginPendingUndo();
    m_view.InvalidateShape(shape, true);
    shape->ApplyResizeInfo(m_view.m_resizeInfo, m_view.m_pickedPoint);
    CommitShapeReplacements(layer->m_links);
    shape->ApplyDimFormat(m_view.m_viewport.Mapper());
    shape->UpdateMeasureText(m_view);
    m_view.m_pDocument->SetModifiedFlag();

    const bool propagated = m_view.Selecting().PropagateShapeLinks(shape);
    const bool inside = propagated && m_view.m_pDocument->KeptInsidePages(before);
    if (inside) {
        m_view.CommitPendingUndo(kUndoResize);
        m_view.InvalidateShape(shape, true);
        if (pointEditing)
            m_view.m_resizeInfo.m_slots[2].integer = -1;
    }
    // The next update reads the object afresh.
    m_view.m_pResizeShape = nullptr;
    if (inside)
        return;
    m_view.DiscardPendingUndo(true);
    AfxMessageBox(propagated ? kMsgCannotResizeOutside : kMsgTiedToLocked, MB_OK);
}

void CSolvaneView::Impl::PickResizePoint(POINT page)
{
    CVQShape* shape = m_view.m_pResizeShape;
    if (!shape)
        return;
    m_view.m_pickedPoint = shape->FindHandleAtPoint(page, m_view.m_viewport.Mapper());
    const SizeFieldsDescriptor* descriptor = shape->GetSizeFieldsDescriptor();
    if (m_view.m_pickedPoint >= 0 && descriptor && descriptor[0].id == kEditCoordinatesTitle)
        shape->GetResizeInfo(m_view.m_resizeInfo, m_view.m_pickedPoint);
}

void CSolvaneView::CAttributeOperations::ApplyFillOpacity(int opacity, bool parallel, bool recordUndo)
{
    if (!m_view.m_pDocument)
        return;
    opacity = std::clamp(opacity, 0, 255);
    if (recordUndo)
        m_view.PushUndo(parallel ? kUndoParallelFill : kUndoFillChange, nullptr);
    bool changed = false;
    for (CVQShape* shape : m_view.m_selection) {
        if (shape->m_locked)
            continue;
        if (parallel) {
            if (!shape->IsParallel())
                continue;
            ParallelAttr attr = shape->GetParallelAttr();
            attr.m_fill.m_opacity = opacity;
            shape->SetParallelAttr(attr);
        } else {
            shape->SetFillOpacity(opacity);
        }
        m_view.InvalidateShape(shape, true);
        changed = true;
    }
    if (!changed) {
        if (parallel) {
            m_view.m_pDocument->m_parallelAttr.m_fill.m_opacity = opacity;
        } else {
            m_view.m_pDocument->m_fill.m_opacity = opacity;
            if (m_view.m_pFillSwatch)
                m_view.m_pFillSwatch->SetFillModel(m_view.m_pDocument->m_fill);
        }
    }
    m_view.m_pDocument->SetModifiedFlag();
}
