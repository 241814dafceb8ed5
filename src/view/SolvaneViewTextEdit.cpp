// Editing text in place: opening the editor over a text object, ending it
// (the object takes the edited text as one undo step), starting by typing
// with an object selected, and the keys and input method while editing.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"
#include "view/commands/ToolCommands.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "model/LinkVertex.h"
#include "model/VQRectangle.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/DispatchGuard.h"
#include "platform/KeyState.h"
#include "render/Mapper.h"
#include "view/TypedText.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

CVQText* AsText(CVQShape* shape)
{
    return ShapeAs<CVQText>(shape);
}

// The corners, the settings and the text of an object, to tell whether an
// edit changed anything.
bool SameText(const CVQText& a, const CVQText& b)
{
    return a.m_corners == b.m_corners && a.m_textParams == b.m_textParams && a.m_rotation == b.m_rotation
           && a.GetBody().IsEqual(b.GetBody());
}

} // namespace

COLORREF CSolvaneView::Impl::ResolvedColor(COLORREF color) const
{
    if ((color & 0xFF000000u) != 0x01000000u || !m_view.m_pDocument)
        return color & 0xFFFFFFu;
    PALETTEENTRY entry{};
    if (m_view.m_pDocument->Tables().m_palette.GetPaletteEntries(color & 0xFFFFu, 1, &entry) != 1)
        return 0;
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

void CSolvaneView::InvalidateEditorPixels(const RECT& page)
{
    const POINT o = GetScrollOrigin(true);
    const RECT client{page.left - o.x, page.top - o.y, page.right - o.x, page.bottom - o.y};
    InvalidateRect(&client);
}

void CSolvaneView::Impl::PlaceEditor(const LongRect& inner, BYTE justification)
{
    CMapper& mapper = m_view.m_viewport.Mapper();
    POINT a, b;
    mapper.LPtoDPPoint(a, LongPoint{inner.left, inner.top});
    mapper.LPtoDPPoint(b, LongPoint{inner.right, inner.bottom});
    EditorPlacement& placed = m_editPlacement;
    placed.frame = RECT{a.x, a.y, b.x, b.y};
    int x = a.x;
    if (justification == TextParams::kJustifyCenter)
        x = a.x + (b.x - a.x) / 2;
    else if (justification == TextParams::kJustifyRight)
        x = b.x;
    placed.anchor = POINT{x, a.y};
    placed.inner = inner;
    placed.justification = justification;
    placed.zoomLevel = m_view.m_pDocument ? m_view.m_pDocument->ZoomLevel() : 0;
    placed.zoomFactor = m_view.m_pDocument ? m_view.m_pDocument->ZoomFactor() : 0.0;
    placed.rulers = m_view.m_pDocument ? m_view.m_pDocument->RulersShown() : 0;
}

void CSolvaneView::Impl::FollowViewWithEditor()
{
    if (!m_view.m_bEditing || !m_view.m_pDocument)
        return;
    CSolvaneDoc& doc = *m_view.m_pDocument;
    EditorPlacement& placed = m_editPlacement;
    const bool zoomed = doc.ZoomLevel() != placed.zoomLevel || doc.ZoomFactor() != placed.zoomFactor
                        || doc.RulersShown() != placed.rulers;
    const POINT scroll = m_view.GetScrollOrigin(true);
    const POINT offset = m_view.m_edit.GetScrollOffset();
    if (!zoomed && scroll.x == offset.x && scroll.y == offset.y)
        return;
    // The caret goes where it was shown, before the offset changes.
    m_view.m_edit.HideCaret();
    m_view.m_edit.SetScrollOffset(scroll);
    if (!zoomed) {
        m_view.m_edit.ShowCaret();
        return;
    }
    LongRect inner = placed.inner;
    BYTE justification = placed.justification;
    TextParams params;
    m_view.m_edit.GetParagraphParams(params);
    const POINT anchor = m_view.m_edit.GetAnchor();
    if (m_view.m_edit.IsAutoSize() && (anchor.x != placed.anchor.x || anchor.y != placed.anchor.y)) {
        // The editor moved its anchor (a new justification): where it stands
        // now, in drawing units at the zoom it was laid out at.
        const int level = doc.ZoomLevel();
        const double factor = doc.ZoomFactor();
        const BYTE rulers = doc.RulersShown();
        doc.SetZoom(placed.zoomLevel, placed.zoomFactor);
        doc.SetRulersShown(placed.rulers);
        LongPoint at;
        m_view.m_viewport.Mapper().DPtoLPPoint(at, anchor);
        doc.SetZoom(level, factor);
        doc.SetRulersShown(rulers);
        inner = LongRect{at.x, at.y, at.x, at.y};
        justification = params.m_hJustify;
    }
    PlaceEditor(inner, justification);
    if (m_view.m_edit.IsAutoSize())
        m_view.m_edit.SetAnchor(m_editPlacement.anchor);
    else
        m_view.m_edit.SetFrame(m_editPlacement.frame);
    m_view.m_edit.Relayout();
    m_view.Invalidate();
}

// Opens the in-place editor on a text object of the drawing.
void CSolvaneView::BeginTextEdit(CVQShape* shape)
{
    CVQText* text = AsText(shape);
    if (!text || !m_pDocument)
        return;
    EndTextEdit();
    // The redo steps go; the drawing as it is now is the edit's undo step.
    PushUndo(0);
    m_impl->m_pEditSnapshot = std::make_unique<CMemFile>(CUndoHistory::kSnapshotGrowBytes);
    // A text still empty was just placed by a click, which records no step of
    // its own: the edit's step is the drawing without it, so that Undo does
    // not bring back an empty text.
    CLayer* layer = text->GetBody().IsEmpty() ? m_impl->GetActiveLayer() : nullptr;
    const int place = layer ? layer->m_shapes.Find(text) : -1;
    if (place >= 0) {
        layer->m_shapes.RemoveAt(place);
        try {
            m_impl->TakeSnapshot(m_impl->m_pEditSnapshot.get());
        } catch (...) {
            layer->m_shapes.InsertAt(place, text);
            throw;
        }
        layer->m_shapes.InsertAt(place, text);
    } else {
        m_impl->TakeSnapshot(m_impl->m_pEditSnapshot.get());
    }
    m_impl->m_pEditOriginal = text->CreateCopy();
    m_edit.ClearUndo();
    m_pEditedText = text;

    // A turned text is edited unturned.
    m_impl->m_editRotation = text->m_rotation;
    if (m_impl->m_editRotation != 0) {
        InvalidateShape(text, true);
        text->Rotate(NormalizeFixedAngle(Fixed(0u - std::uint32_t(m_impl->m_editRotation))), CVQShape::kPivotPoint,
                     text->GetExtentsCenter());
    }

    CMapper& mapper = m_viewport.Mapper();
    const Fixed three = CVQText::kMargin;
    const LongRect inner{text->m_corners[0].x + three, text->m_corners[0].y + three, text->m_corners[2].x - three,
                         text->m_corners[2].y - three};
    const TextParams& params = text->GetTextParams();
    m_impl->PlaceEditor(inner, params.m_hJustify);
    if (!text->IsAutoResizing())
        m_edit.SetFrame(m_impl->m_editPlacement.frame);
    else
        m_edit.SetAnchor(m_impl->m_editPlacement.anchor);
    m_edit.SetParagraphParams(params);
    m_edit.SetText(text->GetBody());
    m_edit.SetSelection(0, 0, 0);
    if (text->m_pen.m_kind == kPaintColor)
        m_edit.SetTypingColor(COLORREF(text->m_pen.m_value));
    COLORREF background = 0xFFFFFF;
    const FillModel& fill = text->GetFillModel();
    if (fill.m_kind == kPaintColor)
        background = m_impl->ResolvedColor(COLORREF(fill.m_value));
    else if (fill.m_kind == kPaintNone && text->m_pen.m_kind == kPaintColor
             && COLORREF(text->m_pen.m_value) == 0x01000000u)
        background = 0;
    m_edit.SetBackgroundColor(background);
    m_edit.SetView(&Editor());
    m_edit.SetMapper(&mapper);
    m_edit.SetScrollOffset(GetScrollOrigin(true));
    m_bEditing = true;
    InvalidateShape(text, true);
    m_edit.Refresh(false);
}

void CSolvaneView::EndTextEdit()
{
    if (!m_bEditing)
        return;
    m_bEditing = false;
    m_edit.HideCaret();
    CVQText* text = AsText(m_pEditedText);
    std::unique_ptr<CMemFile> snapshot = std::move(m_impl->m_pEditSnapshot);
    std::unique_ptr<CVQShape> original = std::move(m_impl->m_pEditOriginal);
    m_pEditedText = nullptr;
    if (!text) {
        Invalidate();
        return;
    }
    const CStyledText edited = m_edit.GetText();
    const CVQText* before = AsText(original.get());
    InvalidateShape(text, true);
    InvalidateEditorPixels(m_edit.GetBounds());

    if (edited.IsEmpty()) {
        // An emptied text goes: only the edited object, whatever else the
        // selection may hold by now. A text that held something comes back
        // with Undo.
        const bool hadText = before && !before->GetBody().IsEmpty();
        DeleteShape(text);
        if (hadText && snapshot)
            PushUndo(kUndoTyping, snapshot.release());
        Invalidate();
        return;
    }

    text->GetBody().CopyFrom(edited);
    LongRect box;
    if (!text->IsAutoResizing()) {
        // A frame keeps its place exactly, whatever zoom the edit saw: the
        // editor's frame is this rectangle in pixels.
        box = m_impl->m_editPlacement.inner;
    } else {
        m_edit.GetDocTextRect(box);
    }
    const Fixed three = CVQText::kMargin;
    box = LongRect{box.left - three, box.top - three, box.right + three, box.bottom + three};
    for (int i = 0; i < 4; ++i)
        text->SetShapePoint(i, box.GetCorner(i));
    TextParams params;
    m_edit.GetParagraphParams(params);
    text->SetTextParams(params);
    text->UpdateExtents();
    if (m_impl->m_editRotation != 0)
        text->Rotate(m_impl->m_editRotation, CVQShape::kPivotPoint, text->GetExtentsCenter());

    if (before && SameText(*text, *before)) {
        // Nothing changed: the object stays exactly as it was.
        text->m_corners = before->m_corners;
        text->m_rotation = before->m_rotation;
        text->UpdateExtents();
    } else {
        text->UpdateExtents();
        m_pDocument->SetModifiedFlag();
        // One step for the whole edit; a text the tool has just placed
        // empty is part of the same step.
        if (snapshot)
            PushUndo(kUndoTyping, snapshot.release());
    }
    InvalidateShape(text, true);
}

void CSolvaneView::Impl::StartTypingText()
{
    if (m_view.m_bEditing || !m_view.m_pDocument || m_view.m_pDocument->HideText() || m_view.m_selection.Size() != 1)
        return;
    CVQShape* selected = m_view.m_selection.Front();
    if (CVQText* existing = AsText(selected)) {
        if (existing->m_locked)
            return;
        m_view.BeginTextEdit(existing);
    } else {
        CLayer* layer = GetActiveLayer();
        if (!layer)
            return;
        m_view.PushUndo(kUndoCreation);
        CVQText* text = nullptr;
        const bool rectangle = ShapeAs<CVQRectangle>(selected) != nullptr;
        const LongRect e = selected->GetExtents();
        if (rectangle) {
            text = new CVQText(CVQText::kFixedFrame);
            for (int i = 0; i < 4; ++i)
                text->SetShapePoint(i, selected->GetShapePoint(i));
            text->m_rotation = selected->m_rotation;
        } else if (e.bottom - std::int64_t(e.top) >= 12 * 65536 && e.right - std::int64_t(e.left) >= 65536) {
            text = new CVQText(CVQText::kFixedFrame);
            for (int i = 0; i < 4; ++i)
                text->SetShapePoint(i, e.GetCorner(i));
        } else {
            text = new CVQText(CVQText::kAutoResize);
            for (int i = 0; i < 4; ++i)
                text->SetShapePoint(i, e.GetCorner(0));
        }
        text->SetPenModel(m_view.m_pDocument->DefaultPen());
        text->SetTextParams(m_view.GetCurrentTextParams());
        text->UpdateExtents();
        text->SetDatumCode(CVQShape::kDatumDefault);
        m_view.m_pDocument->AddShape(text);
        m_view.SelectShape(text, false, false);
        if (rectangle) {
            // The text follows the rectangle at its four corners.
            for (int i = 0; i < 4 && layer->m_lastLinkKey < INT32_MAX; ++i) {
                const std::int32_t key = ++layer->m_lastLinkKey;
                layer->m_links.AddTail(new CLinkVertex(key, text, i));
                layer->m_links.AddTail(new CLinkVertex(key, selected, i));
            }
        }
        m_view.BeginTextEdit(text);
    }
    if (!m_view.m_bEditing)
        return;
    m_view.m_toolCommands->OnToolCommand(kToolText);
    m_view.m_edit.MoveToEnd(KeyState().IsDown(VK_SHIFT));
}

void CSolvaneView::Impl::TypeText(const TypedText& typed, bool repeat)
{
    for (const TypedPiece& piece : typed.pieces) {
        TypeBytes(piece.bytes, repeat, piece.codePage);
        if (!m_view.m_bEditing)
            return;
    }
    // What could not be kept is said beside the typing, which goes on.
    TellNotKept(&m_view, typed.notKept);
}

void CSolvaneView::OnCharBytes(const std::string& bytes, bool repeat)
{
    m_impl->TypeBytes(bytes, repeat, 0);
}

void CSolvaneView::Impl::TypeBytes(const std::string& bytes, bool repeat, int codePage)
{
    if (bytes.empty())
        return;
    CInplaceEdit& edit = m_view.m_edit;
    if (!m_view.m_bEditing) {
        const auto first = static_cast<unsigned char>(bytes[0]);
        if (first <= 32 || repeat || KeyState().IsDown(VK_CONTROL) || KeyState().IsDown(VK_MENU))
            return;
        StartTypingText();
        if (!m_view.m_bEditing)
            return;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (CodePage::IsLeadByte(static_cast<unsigned char>(c), codePage ? codePage : CodePage::System())
            && i + 1 < bytes.size()) {
            const char pair[2] = {c, bytes[i + 1]};
            edit.TypeImeChar(pair, codePage);
            ++i;
        } else if (c == 8) {
            edit.Backspace();
        } else if (c == 13 || c == 10) {
            edit.NewLine();
        } else {
            edit.TypeChar(c, codePage);
        }
    }
}

void CSolvaneView::inputMethodEvent(QInputMethodEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        const QString committed = event->commitString();
        if (!committed.isEmpty())
            m_impl->TypeText(SplitTypedText(committed), false);
        event->accept();
    });
}

QVariant CSolvaneView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return true;
    if (query == Qt::ImCursorRectangle && m_bEditing) {
        const RECT r = m_edit.GetCaretRect();
        return QRect(r.left, r.top, 1, int(r.bottom - r.top));
    }
    return CBackBufferWnd::inputMethodQuery(query);
}
