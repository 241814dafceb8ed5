// The Resize palette's side in the view: which object its fields edit, what
// they show, how typed values are read into the record and how Apply puts
// the record onto the object as one undo step. Also the fill opacity the
// opacity slider sets, and whether the Show Size palette is on screen.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/SizeFieldCommands.h"

#include "dims/VQAngularDim.h"
#include "dims/VQRadialDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "kernel/DimUnit.h"
#include "model/ShapeReplacements.h"
#include "model/VQDimStr.h"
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
    return IsShapeKind<CVQDimStr>(*shape);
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
    CDimUnit units = m_pDocument->DimUnit();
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
            ParallelAttr defaultParallel = m_view.m_pDocument->DefaultParallel();
            defaultParallel.m_fill.m_opacity = opacity;
            m_view.m_pDocument->SetDefaultParallel(defaultParallel);
        } else {
            FillModel defaultFill = m_view.m_pDocument->DefaultFill();
            defaultFill.m_opacity = opacity;
            m_view.m_pDocument->SetDefaultFill(defaultFill);
            if (m_view.m_pFillSwatch)
                m_view.m_pFillSwatch->SetFillModel(m_view.m_pDocument->DefaultFill());
        }
    }
    m_view.m_pDocument->SetModifiedFlag();
}
