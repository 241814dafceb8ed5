// The drawing view and the clipboard: Cut, Copy, Paste, Paste Unscaled,
// Clear and Repeated Paste. Objects travel as a shape list (ShapeList.h);
// other programs get the selection as SVG and PNG pictures.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"
#include "view/commands/ToolCommands.h"
#include "view/commands/EditCommands.h"
#include "view/commands/ViewCommands.h"

#include "document/DocumentPrompts.h"
#include "document/Layer.h"
#include "document/ShapeList.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "kernel/LongRect.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/PatternRefs.h"
#include "model/VQArea.h"
#include "model/VQBitmap.h"
#include "model/VQShape.h"
#include "model/VQText.h"
#include "platform/DC.h"
#include "platform/DibSection.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/NestingLimits.h"
#include "platform/Resources.h"
#include "render/DrawContext.h"
#include "render/DrawingPreferences.h"
#include "platform/CharSetCodePage.h"
#include "platform/CodePage.h"
#include "view/TypedText.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSvgGenerator>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <memory>
#include <numeric>
#include <unordered_set>

namespace {

const QString kSvgMimeType = QStringLiteral("image/svg+xml");
const QString kPngMimeType = QStringLiteral("image/png");

bool IsAreaLabel(const CVQShape* shape)
{
    return IsShapeKind<CVQArea>(*shape);
}

bool IsText(const CVQShape& shape)
{
    return IsShapeKind<CVQText>(shape);
}

// The document's pattern and gradient tables as they were before a paste,
// put back when the paste is refused part-way.
class TableMark {
public:
    explicit TableMark(CSolvaneDoc& doc)
        : m_doc(doc), m_patterns(doc.Tables().m_patternCount), m_gradients(doc.Tables().m_gradientCount), m_items(doc.Tables().m_packedItems.size())
    {
    }
    void Restore()
    {
        m_doc.Tables().m_packedItems.erase(m_doc.Tables().m_packedItems.begin() + std::ptrdiff_t(m_items), m_doc.Tables().m_packedItems.end());
        for (int i = std::max(0, m_patterns); i < m_doc.Tables().m_patternCount && i < CVersionDoc::kTableSize; ++i) {
            m_doc.Tables().m_patterns[size_t(i)].Free();
            m_doc.Tables().m_patternHashes[size_t(i)] = 0;
        }
        for (int i = std::max(0, m_gradients); i < m_doc.Tables().m_gradientCount && i < CVersionDoc::kTableSize; ++i)
            m_doc.Tables().m_gradients[size_t(i)] = CGradientPack();
        m_doc.Tables().m_patternCount = m_patterns;
        m_doc.Tables().m_gradientCount = m_gradients;
    }

private:
    CSolvaneDoc& m_doc;
    int m_patterns;
    int m_gradients;
    size_t m_items;
};

} // namespace

// ---- what is selected -------------------------------------------------------------------

void CSolvaneView::Impl::GetSortedSelection(std::vector<CVQShape*>& out, bool skipLocked) const
{
    out = m_view.m_selection.Items();
    if (CLayer* layer = GetActiveLayer())
        layer->SortByStackingOrder(out, skipLocked);
    else
        out.clear();
}

bool CSolvaneView::CSelectionOperations::HasMovableSelection() const
{
    if (m_view.m_modeTool == kModeToolFillet)
        return false;
    return std::any_of(m_view.m_selection.begin(), m_view.m_selection.end(),
                       [](const CVQShape* shape) { return !shape->m_locked && !IsAreaLabel(shape); });
}

void CSolvaneView::CSelectionOperations::DeleteSelection()
{
    // Locked objects stay, and leave the selection.
    std::vector<CVQShape*> locked;
    m_view.m_selection.RemoveIf([&locked](CVQShape* shape) {
        if (!shape->m_locked)
            return false;
        locked.push_back(shape);
        return true;
    });
    for (CVQShape* shape : locked)
        m_view.InvalidateShape(shape, true);
    // The selection empties in one step, oldest first as before. A selected
    // area label whose object went first comes up again here, detached, and
    // is listed twice; the drawing deletes each object once. Should a step
    // throw, the objects not reached yet stay selected.
    const std::vector<CVQShape*> taken = m_view.m_selection.TakeAll();
    // The objects leave the drawing together once the selection is empty,
    // even when a step below throws.
    std::vector<CVQShape*> deleted;
    // Where the objects reached were (the first so many taken), repainted
    // in one go before they go.
    std::size_t reached = 0;
    struct DeleteAtEnd {
        CSolvaneView& view;
        std::vector<CVQShape*>& deleted;
        const std::vector<CVQShape*>& taken;
        const std::size_t& reached;
        ~DeleteAtEnd()
        {
            view.m_impl->m_pDeferredDeletes = nullptr;
            if (reached == taken.size())
                view.Selecting().InvalidateShapes(taken, true);
            else
                view.Selecting().InvalidateShapes(std::vector<CVQShape*>(taken.begin(), taken.begin() + std::ptrdiff_t(reached)), true);
            view.m_pDocument->DeleteShapes(deleted);
        }
    } deleteAtEnd{m_view, deleted, taken, reached};
    deleted.reserve(taken.size());
    m_view.m_impl->m_pDeferredDeletes = &deleted;
    std::size_t next = 0;
    try {
        for (; next < taken.size(); ++next) {
            CVQShape* shape = taken[next];
            if (IsAreaLabel(shape)) {
                auto* label = static_cast<CVQDimStr*>(shape);
                if (label->m_pOwner && label->m_pOwner->GetAttachedLabel() == label)
                    label->m_pOwner->DetachLabel();
            } else {
                shape->RemoveAreaLabel(m_view);
            }
            reached = next + 1;
            m_view.DeleteShape(shape);
        }
    } catch (...) {
        for (++next; next < taken.size(); ++next)
            m_view.m_selection.Add(taken[next]);
        throw;
    }
}

bool CSolvaneView::CSelectionOperations::DeleteSelectionKept(int actionStringId)
{
    CSolvaneDoc* doc = m_view.m_pDocument;
    if (!doc || m_view.m_selection.Empty() || !doc->GetActiveLayer())
        return false;
    const std::vector<CVQShape*>& selection = m_view.m_selection.Items();
    const bool anyLocked =
        std::any_of(selection.begin(), selection.end(), [](const CVQShape* shape) { return shape->m_locked; });
    std::vector<CVQShape*> unlocked;
    if (anyLocked)
        std::copy_if(selection.begin(), selection.end(), std::back_inserter(unlocked),
                     [](const CVQShape* shape) { return !shape->m_locked; });
    const std::vector<CVQShape*>& deleting = anyLocked ? unlocked : selection;
    if (deleting.empty())
        return false;
    std::unique_ptr<CUndoHistory::CUndoItem> level =
        m_view.UndoHistory().PlanDelete(doc->ActiveLayerIndex(), deleting, selection);
    if (!level)
        return false;
    // As DeleteSelection leaves it: locked objects stay, out of the
    // selection, and the selection is empty.
    if (anyLocked) {
        for (CVQShape* shape : selection)
            if (shape->m_locked)
                m_view.InvalidateShape(shape, true);
    }
    InvalidateShapes(deleting, true);
    if (m_view.m_pResizeShape
        && std::find(deleting.begin(), deleting.end(), m_view.m_pResizeShape) != deleting.end())
        m_view.m_pResizeShape = nullptr;
    // Emptied keeping a large selection aside, for Undo to take back; a
    // small one is copied, to come back should the delete fail.
    std::vector<CVQShape*> before;
    if (selection.size() < CViewSelection::kKeptFrom)
        before = selection;
    m_view.m_selection.Clear();
    doc->SetModifiedFlag();
    try {
        m_view.UndoHistory().PushDelete(actionStringId, std::move(level));
    } catch (...) {
        // Nothing was deleted: the selection comes back.
        if (before.empty())
            m_view.m_selection.TakeBackCleared();
        else
            m_view.m_selection.Assign(std::move(before));
        throw;
    }
    return true;
}

// ---- copy --------------------------------------------------------------------------------

QByteArray CSolvaneView::CClipboardOperations::BuildShapeList(bool extentsCorner)
{
    return WriteShapeList(*m_view.m_pDocument, m_view.m_selection.Items(), extentsCorner);
}

CSolvaneView::CClipboardOperations::SelectionPicture CSolvaneView::Impl::BuildSelectionPicture()
{
    CClipboardOperations::SelectionPicture picture;
    if (!m_view.m_pDocument || m_view.m_selection.Empty())
        return picture;
    CSolvaneDoc& doc = *m_view.m_pDocument;

    LongRect bounds = kEmptyStartLongRect;
    for (const CVQShape* shape : m_view.m_selection) {
        LongRect r = shape->CalcExtents();
        shape->InflateForPen(r);
        bounds.UnionRect(r);
    }

    // One pixel per drawing unit, fills shown, line styles as they are
    // printed, pen widths at their size.
    struct Settings {
        CSolvaneDoc& doc;
        int zoomLevel;
        double zoomFactor;
        BYTE hideFills;
        bool hideLineStyles;
        bool zoomLineWeights;
        ~Settings()
        {
            doc.SetZoom(zoomLevel, zoomFactor);
            doc.Tables().m_hideFills = hideFills;
            SetHideLineStyles(hideLineStyles);
            SetZoomLineWeights(zoomLineWeights);
        }
    } saved{doc, doc.ZoomLevel(), doc.ZoomFactor(), doc.Tables().m_hideFills, GetHideLineStyles(), GetZoomLineWeights()};
    doc.SetZoomLevel(0);
    if (doc.ZoomFactor() != 0.0)
        doc.SetZoomFactor(1.0);
    doc.Tables().m_hideFills = 0;
    SetHideLineStyles(false);
    SetZoomLineWeights(true);

    RECT rect;
    m_view.m_viewport.Mapper().LPtoDPRect(rect, bounds);
    InflateRect(rect, 1, 1);
    const std::int64_t width = std::int64_t(rect.right) - rect.left;
    const std::int64_t height = std::int64_t(rect.bottom) - rect.top;
    if (width < 1 || height < 1 || width > kMaxDibSide || height > kMaxDibSide)
        return picture;

    std::vector<CVQShape*> backToFront;
    GetSortedSelection(backToFront, false);
    std::reverse(backToFront.begin(), backToFront.end());
    auto draw = [&](CDC& dc) {
        dc.SetViewportOrg(-rect.left, -rect.top);
        dc.IntersectClipRect(rect);
        dc.FillSolidRect(rect, RGB(255, 255, 255));
        dc.SelectPalette(&doc.Tables().m_palette, false);
        CDrawContext context(&dc, &m_view.m_viewport.Mapper(), &doc.Tables(), nullptr);
        for (const CVQShape* shape : backToFront)
            shape->Draw(context);
    };

    {
        QBuffer buffer(&picture.svg);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(QSize(int(width), int(height)));
        generator.setViewBox(QRect(0, 0, int(width), int(height)));
        CDC dc(generator);
        draw(dc);
    }
    if (width * height <= kMaxDibPixels) {
        picture.image = QImage(int(width), int(height), QImage::Format_RGB32);
        picture.image.fill(Qt::white);
        CDC dc(picture.image);
        draw(dc);
    }
    return picture;
}

bool CSolvaneView::CClipboardOperations::CopySelectionToClipboard()
{
    QByteArray list;
    try {
        list = BuildShapeList(false);
    } catch (const CException&) {
        return false;
    }
    SelectionPicture picture = m_view.m_impl->BuildSelectionPicture();
    auto* mime = new QMimeData;
    mime->setData(kShapeListMimeType, list);
    if (!picture.svg.isEmpty())
        mime->setData(kSvgMimeType, picture.svg);
    if (!picture.image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (picture.image.save(&buffer, "PNG"))
            mime->setData(kPngMimeType, png);
    }
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

// ---- paste -------------------------------------------------------------------------------

bool CSolvaneView::CClipboardOperations::PasteShapes(const QByteArray& data, bool unscaled, const POINT* at, bool atIsOffset)
{
    CSolvaneDoc* doc = m_view.m_pDocument;
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    if (!doc || !layer)
        return false;
    doc->Tables().m_archiveVersion = 2;
    ShapeListData list;
    try {
        ReadShapeList(data, doc, list);
    } catch (const CNestingException&) {
        AfxMessageBox(LoadQString(kClipboardNestsTooDeep).arg(kMaxGroupNesting), MB_OK);
        return false;
    } catch (const CException&) {
        return false;
    }
    if (list.m_shapes.empty())
        return false;

    // Real sizes stay: from the scale the objects were drawn at to the
    // active layer's.
    ScalePair ratio{1, 1};
    if (!unscaled) {
        ScalePair source;
        ScalePair target;
        doc->GetScaleRatioFor(list.m_resolution != 28, list.m_scaleIndex, source);
        doc->GetActiveLayerScale(target);
        std::int64_t num = std::int64_t(source.denominator) * target.numerator;
        std::int64_t den = std::int64_t(source.numerator) * target.denominator;
        if (const std::int64_t divisor = std::gcd(num, den); divisor > 1) {
            num /= divisor;
            den /= divisor;
        }
        if (num <= 0 || den <= 0 || num > INT32_MAX || den > INT32_MAX)
            return false;
        ratio = ScalePair{std::int32_t(num), std::int32_t(den)};
    }
    const double resolution = doc->GetResolutionRatio(list.m_resolution);
    const double factor = resolution != 0.0 ? 1.0 / resolution : 0.0;
    const LongPoint reference{MulDiv(list.m_reference.x, ratio.numerator, ratio.denominator),
                              MulDiv(list.m_reference.y, ratio.numerator, ratio.denominator)};

    LongPoint offset{0, 0};
    if (at) {
        if (atIsOffset) {
            m_view.m_viewport.Mapper().DPtoLPLength(offset.x, at->x);
            m_view.m_viewport.Mapper().DPtoLPLength(offset.y, at->y);
        } else {
            m_view.m_viewport.Mapper().DPtoLPPoint(offset, *at);
        }
        m_view.SnapToGrid(offset);
        if (!atIsOffset)
            offset = LongPoint{WrapSub(offset.x, reference.x), WrapSub(offset.y, reference.y)};
    }

    // The patterns and gradients: equal ones are reused, new ones appended.
    // A table that cannot take them refuses the paste, with the tables put
    // back.
    TableMark tables(*doc);
    std::vector<int> remap(kShapeListPatternSlots, -1);
    try {
        for (const ShapeListPattern& entry : list.m_patterns) {
            int position = -1;
            const CPackedItem& item = entry.item;
            if (item.GetKind() == CPackedItem::kGradient && item.GetGradient()) {
                position = FindOrAppendGradient(doc->Tables(), *item.GetGradient());
            } else if (item.GetKind() == CPackedItem::kPattern && item.GetPattern()) {
                Dib pattern;
                if (item.GetPattern()->Unpack(pattern)) {
                    position = FindOrAppendPattern(doc->Tables(), pattern);
                    if (position < 0)
                        throw CArchiveException(CArchiveException::genericException, "pattern cannot be kept");
                }
            }
            remap[size_t(entry.sourceIndex)] = position;
        }
        for (CVQShape* shape : list.m_shapes)
            shape->RemapPatterns(doc->Tables(), remap);
    } catch (const CException&) {
        tables.Restore();
        return false;
    }

    const bool sameScale = ratio.numerator == ratio.denominator;
    bool scaleText = true;
    if (!sameScale && std::any_of(list.m_shapes.begin(), list.m_shapes.end(), [](const CVQShape* s) { return IsText(*s); }))
        scaleText = DocumentPrompts::Current().AskYesNo(LoadString(kMsgScaleTextQuestion));

    // What came replaces the selection, now that something comes.
    m_view.Selecting().InvalidateSelection();
    m_view.Selecting().ClearSelectionList();

    // Backmost first, each in front of the last: the objects keep their
    // order and lie in front of everything. They join the layer together
    // once all are placed (one insertion, not one per object, which would
    // shift the whole layer each time); should a step throw, those placed
    // join it all the same.
    std::vector<CVQShape*> added;
    added.reserve(list.m_shapes.size() + list.m_labels.size());
    const auto join = [&] {
        if (added.empty())
            return;
        std::vector<std::pair<int, CVQShape*>> front;
        front.reserve(added.size());
        for (auto it = added.rbegin(); it != added.rend(); ++it)
            front.emplace_back(0, *it);
        layer->m_shapes.Splice(front);
        doc->UpdateAllViews(nullptr, kHintShapeList, &added);
        doc->SetModifiedFlag();
    };
    // The labels that went with their objects leave the list in one pass
    // (the list frees what it still holds), whatever happens.
    std::unordered_set<const CVQDimStr*> takenLabels;
    const auto dropTakenLabels = [&] {
        if (!takenLabels.empty())
            std::erase_if(list.m_labels, [&](const CVQDimStr* label) { return takenLabels.contains(label); });
    };
    try {
        for (CVQShape*& slot : list.m_shapes) {
            CVQShape* shape = slot;
            if (sameScale || scaleText || !IsText(*shape))
                shape->Scale(ratio, factor);
            CVQDimStr* label = shape->DetachLabel();
            added.push_back(shape);
            slot = nullptr;
            if (label) {
                takenLabels.insert(label);
                label->Scale(ratio, factor);
                label->MoveBy(offset);
                label->m_locked = 0;
                added.push_back(label);
                shape->SetAttachedLabel(label);
            }
            shape->m_locked = 0;
            shape->UpdateMeasureText(m_view);
            shape->UpdateExtents();
            shape->MoveBy(offset);
            m_view.SelectShape(shape, true, false);
        }
    } catch (...) {
        dropTakenLabels();
        join();
        throw;
    }
    dropTakenLabels();
    join();

    // Each group of links gets a fresh key from the layer's counter; a
    // dimension's stays negative.
    std::int32_t previous = 0;
    std::int32_t key = 0;
    bool first = true;
    for (CLinkVertex*& link : list.m_links) {
        if (first || link->m_key != previous) {
            if (layer->m_lastLinkKey == INT32_MAX)
                break;
            ++layer->m_lastLinkKey;
            key = link->m_key < 0 ? -layer->m_lastLinkKey : layer->m_lastLinkKey;
            first = false;
        }
        previous = link->m_key;
        link->m_key = key;
        layer->m_links.AddTail(link);
        link = nullptr;
    }
    return true;
}

bool CSolvaneView::CClipboardOperations::PasteFromClipboard(bool unscaled, const POINT* at)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    // The step "Paste" is recorded only when something was pasted: the state
    // before is kept aside until then. A list that is refused or holds no
    // object, or a picture that cannot be placed, leaves the history, the
    // selection and the drawing alone.
    auto before = std::make_unique<CMemFile>(CUndoHistory::kSnapshotGrowBytes);
    m_view.m_impl->TakeSnapshot(before.get());
    const POINT point = at ? *at : m_pastePoint;
    if (mime->hasFormat(kShapeListMimeType)) {
        if (!PasteShapes(mime->data(kShapeListMimeType), unscaled, &point, false))
            return true;
        m_view.PushUndo(kUndoPaste, before.release());
        m_view.ResetDuplicateOffset();
        m_view.m_pDocument->RecalcPages(true);
        return true;
    }
    // Text of another program becomes a new text object at the grid-snapped
    // paste point.
    if (mime->hasText() && !mime->text().isEmpty()) {
        if (PasteTextAt(mime->text(), point, std::move(before)))
            m_view.ResetDuplicateOffset();
        return true;
    }

    // A picture of another program: a placed bitmap of one drawing unit per
    // pixel at the grid-snapped paste point.
    Dib picture;
    ClipboardImageProblem problem = ClipboardImageProblem::None;
    if (!ReadClipboardImage(*mime, picture, &problem)) {
        if (problem == ClipboardImageProblem::TooLarge)
            AfxMessageBox(kPictureTooLarge, MB_OK);
        else if (problem == ClipboardImageProblem::Unreadable)
            AfxMessageBox(kPictureUnreadable, MB_OK);
        return true;
    }
    LongPoint corner;
    m_view.m_viewport.Mapper().DPtoLPPoint(corner, point);
    m_view.SnapToGrid(corner);
    LongRect frame;
    const int width = picture.Width();
    const int height = picture.Height();
    if (!m_view.m_pDocument || !m_view.m_impl->GetActiveLayer())
        return true;
    if (!PlacedImageFrame(corner, width, height, frame)) {
        AfxMessageBox(kPictureDoesNotFit, MB_OK);
        return true;
    }
    m_view.PushUndo(kUndoPaste, before.release());
    m_view.Selecting().InvalidateSelection();
    m_view.Selecting().ClearSelectionList();
    m_view.ResetDuplicateOffset();
    auto* bitmap = new CVQBitmap(RECT{0, 0, width, height}, frame, BitmapTable::Add(std::move(picture)));
    bitmap->UpdateExtents();
    bitmap->SetDatumCode(CVQShape::kDatumDefault);
    m_view.m_pDocument->AddShape(bitmap);
    m_view.SelectShape(bitmap, false, false);
    m_view.m_pDocument->RecalcPages(true);
    return true;
}

// ---- commands ----------------------------------------------------------------------------

bool CSolvaneView::CClipboardOperations::PasteTextAt(const QString& plain, POINT at, std::unique_ptr<CMemFile> before)
{
    if (!m_view.m_pDocument || !m_view.m_impl->GetActiveLayer())
        return false;
    // Tabs become blanks, line ends single breaks; double-byte characters
    // stay whole.
    QString unified = plain;
    unified.replace(QLatin1Char('\t'), QLatin1Char(' '));
    unified.remove(QLatin1Char('\r'));
    const TextParams& params = m_view.GetCurrentTextParams();
    CStyledTextStyle style;
    style.m_color = 0;
    style.m_font = params.m_font;
    // Each part in the code page that holds it, with that code page's
    // character set.
    const TypedText typed = SplitTypedText(unified);
    CStyledText body;
    for (const TypedPiece& piece : typed.pieces) {
        style.m_font.lfCharSet = CodePage::CharSetOf(piece.codePage);
        for (char c : piece.bytes)
            body.AppendChar(c, style);
    }
    if (body.IsEmpty())
        return false;
    TellNotKept(&m_view, typed.notKept);

    LongPoint P;
    m_view.m_viewport.Mapper().DPtoLPPoint(P, at);
    m_view.SnapToGrid(P);
    RECT measured{};
    {
        std::unique_ptr<CDC> dc = m_view.GetClientDC();
        CDrawContext context(dc.get(), &m_view.m_viewport.Mapper(), TablesOf(m_view.m_pDocument), nullptr);
        context.MeasureStyledText(&body, params, measured, true, 0);
    }
    // The measured box as drawing lengths from the paste point.
    LongRect R;
    m_view.m_viewport.Mapper().DPtoLPLength(R.left, int(measured.left));
    m_view.m_viewport.Mapper().DPtoLPLength(R.top, int(measured.top));
    m_view.m_viewport.Mapper().DPtoLPLength(R.right, int(measured.right));
    m_view.m_viewport.Mapper().DPtoLPLength(R.bottom, int(measured.bottom));
    const Fixed three = CVQText::kMargin;
    const LongRect frame{R.left + P.x - three, R.top + P.y - three, R.right + P.x + three, R.bottom + P.y + three};

    m_view.PushUndo(kUndoPaste, before.release());
    m_view.Selecting().InvalidateSelection();
    m_view.Selecting().ClearSelectionList();
    auto* text = new CVQText(CVQText::kAutoResize);
    for (int i = 0; i < 4; ++i)
        text->SetShapePoint(i, frame.GetCorner(i));
    text->GetBody() = body;
    text->SetTextParams(params);
    text->UpdateExtents();
    text->SetDatumCode(CVQShape::kDatumDefault);
    m_view.m_pDocument->AddShape(text);
    m_view.SelectShape(text, false, false);
    m_view.m_pDocument->RecalcPages(true);
    return true;
}
