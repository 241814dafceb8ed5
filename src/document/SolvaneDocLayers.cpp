// The document's layer list: adding, naming, deleting, activating, merging
// and moving layers.

#include "document/SolvaneDoc.h"
#include "document/UnrecordedChange.h"
#include "document/LayerBatch.h"
#include "ids/StringIds.h"

#include "document/DocumentPrompts.h"
#include "document/Layer.h"
#include "document/LayerDisposal.h"
#include "model/VQShape.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Resources.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace {

// A numbered name from a string of the table, as UTF-8.
CString numberedName(UINT id, int number)
{
    // The table string is itself the format and takes the number. The result is converted because
    // layer names are kept in UTF-8, while resource and prompt texts are in the code page.
    CString name;
    name.Format(LoadString(id).c_str(), number);
    return CodePage::ToUtf8(name);
}

} // namespace

// Throws on a bad index instead of returning null. MoveLayers and MergeLayers call it just for
// that check, before they change the list.
CLayer* CSolvaneDoc::GetLayer(int index) const
{
    if (index < 0 || size_t(index) >= m_layers.size())
        throw CInvalidArgException();
    return m_layers[size_t(index)];
}

// The lenient counterpart of GetLayer: null when no layer is active, which is what an index of -1
// stands for.
CLayer* CSolvaneDoc::GetActiveLayer() const
{
    if (m_activeLayer < 0 || size_t(m_activeLayer) >= m_layers.size())
        return nullptr;
    return m_layers[size_t(m_activeLayer)];
}

// A hidden layer is made visible while it is active, and the flag remembers that it has to be
// hidden again. This finds the layer through m_activeLayer, so it must run before that index
// changes, or the wrong layer would be hidden.
void CSolvaneDoc::HideTempShownActiveLayer()
{
    if (!m_activeLayerTempShown)
        return;
    if (CLayer* active = GetActiveLayer())
        active->m_hidden = 1;
    m_activeLayerTempShown = 0;
}

// The layer edits call this first, before they touch the list or check their indices.
// DeleteAllLayers and the object methods further down do not call it.
void CSolvaneDoc::BeforeUnrecordedChange()
{
    unrecordedchange::Tell(*this);
    NoteChange();
}

// Compares the UTF-8 names exactly, so names that differ only in case count as different.
bool CSolvaneDoc::IsLayerNameUnused(const char* name) const
{
    return std::none_of(m_layers.begin(), m_layers.end(),
                        [name](const CLayer* layer) { return layer->m_name == name; });
}

CString CSolvaneDoc::UnusedLayerName(int counter) const
{
    // Counts up until a name is free. AddLayer starts it at the layer count plus one: with three
    // layers it tries 4 first, then 5 if that is taken. The loop relies on the table string
    // showing the number, as otherwise a taken name would come up again and again.
    for (;; ++counter) {
        CString name = numberedName(kNewLayerString, counter);
        if (IsLayerNameUnused(name.c_str()))
            return name;
    }
}

// Puts a new layer at the end of the list and makes it active. A null name gets a numbered one; a
// name already in use is put to the user until it is free. Cancelling returns null and adds
// nothing.
CLayer* CSolvaneDoc::AddLayer(const char* name)
{
    BeforeUnrecordedChange();
    HideTempShownActiveLayer();
    auto* layer = new CLayer;
    if (name) {
        CString chosen(name);
        while (!IsLayerNameUnused(chosen.c_str())) {
            // The prompt edits code page text, while the comparison and the stored name use UTF-8,
            // so the name is converted both ways on each round.
            CString typed = CodePage::FromUtf8(chosen);
            if (!DocumentPrompts::Current().AskName(kLayerWord, typed)) {
                delete layer;
                return nullptr;
            }
            chosen = CodePage::ToUtf8(typed);
        }
        layer->m_name = chosen;
    } else {
        layer->m_name = UnusedLayerName(int(m_layers.size()) + 1);
    }
    layer->m_scaleIndex = m_defaultLayerScale;
    layer->m_gridIndex = CLayer::kDefaultGridIndex;
    m_layers.push_back(layer);
    // Taken after the push, so it is the index of the new layer: with three layers before, it
    // becomes 3.
    m_activeLayer = int(m_layers.size()) - 1;
    UpdateAllViews(nullptr, kHintActiveLayer, layer);
    SetModifiedFlag();
    return layer;
}

// Places the layer by name instead of at the end. A null name counts as an empty one and gets no
// number, unlike in AddLayer. Cancelling the prompt returns null.
CLayer* CSolvaneDoc::InsertLayerSorted(const char* name)
{
    BeforeUnrecordedChange();
    HideTempShownActiveLayer();
    auto* layer = new CLayer;
    CString chosen(name ? name : "");
    while (!IsLayerNameUnused(chosen.c_str())) {
        CString typed = CodePage::FromUtf8(chosen);
        if (!DocumentPrompts::Current().AskName(kLayerWord, typed)) {
            delete layer;
            return nullptr;
        }
        chosen = CodePage::ToUtf8(typed);
    }
    layer->m_name = chosen;
    layer->m_scaleIndex = m_defaultLayerScale;
    layer->m_gridIndex = CLayer::kDefaultGridIndex;
    // The first layer whose name is not less, even when the list is out of order: C put into B, A,
    // D goes before D. The order is that of the UTF-8 bytes, and a name greater than all the
    // others goes to the end.
    const auto at = std::find_if(m_layers.begin(), m_layers.end(),
                                 [&chosen](const CLayer* other) { return other->m_name.compare(chosen) >= 0; });
    m_layers.insert(at, layer);
    UpdateAllViews(nullptr, kHintActiveLayer, layer);
    SetModifiedFlag();
    return layer;
}

// Gives the same order as calling InsertLayerSorted for each name in turn, but rebuilds the list
// once and tells the views once. The result has one slot for each name, null where the prompt was
// cancelled.
std::vector<CLayer*> InsertLayersSorted(CSolvaneDoc& doc, const std::vector<std::string>& names,
                                        const std::function<void()>& made)
{
    std::vector<CLayer*> result(names.size(), nullptr);
    if (names.empty())
        return result;
    doc.BeforeUnrecordedChange();
    // As HideTempShownActiveLayer: an active layer shown for the while is hidden again.
    if (doc.ActiveLayerTempShown()) {
        if (CLayer* active = doc.GetActiveLayer())
            active->m_hidden = 1;
        doc.SetActiveLayerTempShown(0);
    }
    // The names as InsertLayerSorted chooses them, each against the layers
    // there and those chosen before it.
    std::unordered_set<std::string> taken;
    // A set, so that a long list of names does not scan all the layers again for each name.
    taken.reserve(doc.Layers().size() + names.size());
    for (const CLayer* layer : doc.Layers())
        taken.insert(layer->m_name);
    // The new layers belong to these pointers until the list is rebuilt, so an exception from a
    // prompt or from the callback frees them and leaves the document's list as it was.
    std::vector<std::unique_ptr<CLayer>> fresh;
    fresh.reserve(names.size());
    // The index in names of each new layer. If the second of three names is cancelled, this holds
    // 0 and 2.
    std::vector<std::size_t> origin;
    origin.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        CString chosen(names[i]);
        bool cancelled = false;
        while (taken.count(chosen)) {
            CString typed = CodePage::FromUtf8(chosen);
            if (!DocumentPrompts::Current().AskName(kLayerWord, typed)) {
                cancelled = true;
                break;
            }
            chosen = CodePage::ToUtf8(typed);
        }
        if (!cancelled) {
            auto layer = std::make_unique<CLayer>();
            layer->m_name = chosen;
            layer->m_scaleIndex = doc.DefaultLayerScale();
            layer->m_gridIndex = CLayer::kDefaultGridIndex;
            // A name that occurs twice in the input is therefore asked about the second time.
            taken.insert(chosen);
            fresh.push_back(std::move(layer));
            origin.push_back(i);
        }
        // Called once for each name, cancelled ones included, so a caller can count up to
        // names.size().
        if (made)
            made();
    }
    if (fresh.empty())
        return result;

    // One by one, a name goes before the first layer there whose name is
    // not less: before the first layer of the document whose name is not
    // less (the running greatest of their names tells which), and among the
    // new ones before it, in order of name.
    std::vector<std::size_t> order(fresh.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The names in fresh all differ, as taken has seen to, so the sort has no ties to keep in
    // order.
    std::sort(order.begin(), order.end(),
              [&fresh](std::size_t a, std::size_t b) { return fresh[a]->m_name < fresh[b]->m_name; });
    std::vector<CLayer*> merged;
    merged.reserve(doc.Layers().size() + fresh.size());
    const std::string* greatest = nullptr;
    std::size_t next = 0;
    // With layers B, A, D and new names AA, C: AA goes before B; at A the greatest is still B, so
    // C waits; at D it goes in. The result is AA, B, A, C, D.
    for (CLayer* layer : doc.Layers()) {
        if (!greatest || layer->m_name.compare(*greatest) > 0)
            greatest = &layer->m_name;
        while (next < order.size() && fresh[order[next]]->m_name.compare(*greatest) <= 0)
            merged.push_back(fresh[order[next++]].get());
        merged.push_back(layer);
    }
    // What is left is greater than all the document's names and goes to the end.
    while (next < order.size())
        merged.push_back(fresh[order[next++]].get());
    // Every layer the document held is in the merged list.
    doc.TakeLayers();
    for (CLayer* layer : merged)
        doc.AppendLayer(layer);
    // The document's list holds the new layers by now, so the pointers let go of them, and each
    // lands in the slot of the name it was made for.
    for (std::size_t i = 0; i < fresh.size(); ++i)
        result[origin[i]] = fresh[i].release();
    // The last entry of origin belongs to a layer that was made, so the hint does not carry null
    // even if later names were cancelled.
    doc.UpdateAllViews(nullptr, kHintActiveLayer, result[origin.back()]);
    doc.SetModifiedFlag();
    return result;
}

void CSolvaneDoc::FreeLayer(CLayer* layer)
{
    delete layer;
}

void CSolvaneDoc::DeleteLayer(int index)
{
    BeforeUnrecordedChange();
    // Throws on a bad index before anything is erased.
    CLayer* layer = GetLayer(index);
    // Sent while the layer still exists, so that a text edit can end on a live object.
    UpdateAllViews(nullptr, kHintEndTextEdit, nullptr);
    m_layers.erase(m_layers.begin() + index);
    FreeLayer(layer);
    // Layers behind the deleted one move down by one: with layer 3 active, deleting layer 1 makes
    // the active index 2.
    if (index < m_activeLayer) {
        --m_activeLayer;
    } else if (index == m_activeLayer) {
        // The flag spoke of the layer just freed; kept, it would hide the next active layer by
        // mistake.
        m_activeLayerTempShown = 0;
        // The index now names the layer that followed. If the last one was deleted it steps back:
        // 2 of three becomes 1, and deleting the only layer gives -1.
        if (size_t(m_activeLayer) >= m_layers.size())
            --m_activeLayer;
        CLayer* active = GetActiveLayer();
        if (active && active->m_hidden) {
            active->m_hidden = 0;
            m_activeLayerTempShown = 1;
        }
        UpdateAllViews(nullptr, kHintActiveLayer, active);
    }
    SetModifiedFlag();
}

// Sends no hint and does not mark the document modified. BeginReadDrawing has the views drop their
// selection before it calls this.
void CSolvaneDoc::DeleteAllLayers()
{
    for (CLayer* layer : m_layers)
        FreeLayer(layer);
    m_layers.clear();
    m_activeLayer = -1;
}

// Returns false, and reports no change, when the layer is already active. A bad index throws
// before any state has changed.
bool CSolvaneDoc::SetActiveLayer(int index)
{
    if (index == m_activeLayer)
        return false;
    BeforeUnrecordedChange();
    CLayer* layer = GetLayer(index);
    // Must come before the new index is set, since it hides the layer that m_activeLayer still
    // names.
    HideTempShownActiveLayer();
    m_activeLayer = index;
    if (layer->m_hidden) {
        layer->m_hidden = 0;
        m_activeLayerTempShown = 1;
    }
    UpdateAllViews(nullptr, kHintActiveLayer, layer);
    SetModifiedFlag();
    return true;
}

void CSolvaneDoc::SelectNextLayer()
{
    // Hidden layers are skipped and there is no wrap round: at the last visible layer nothing
    // happens. With no visible layer this is -1 and the loop does not run.
    const int last = GetLastVisibleLayer();
    for (int i = m_activeLayer + 1; i <= last; ++i) {
        if (!m_layers[size_t(i)]->m_hidden) {
            SetActiveLayer(i);
            return;
        }
    }
}

void CSolvaneDoc::SelectPreviousLayer()
{
    const int first = GetFirstVisibleLayer();
    // The test against 0 is needed because first is -1 when no layer is visible, and the index
    // would then run below the list.
    for (int i = m_activeLayer - 1; i >= first && i >= 0; --i) {
        if (!m_layers[size_t(i)]->m_hidden) {
            SetActiveLayer(i);
            return;
        }
    }
}

int CSolvaneDoc::GetFirstVisibleLayer() const
{
    for (size_t i = 0; i < m_layers.size(); ++i) {
        if (!m_layers[i]->m_hidden)
            return int(i);
    }
    return m_activeLayerTempShown ? m_activeLayer : -1;
}

int CSolvaneDoc::GetLastVisibleLayer() const
{
    // The index is tested and then lowered, so the loop starts at the last layer, ends after 0 and
    // skips an empty list without the unsigned index wrapping.
    for (size_t i = m_layers.size(); i-- > 0;) {
        if (!m_layers[i]->m_hidden)
            return int(i);
    }
    return m_activeLayerTempShown ? m_activeLayer : -1;
}

// An active layer shown for the while counts as visible, as its m_hidden is 0.
int CSolvaneDoc::CountVisibleLayers() const
{
    return int(std::count_if(m_layers.begin(), m_layers.end(), [](const CLayer* l) { return !l->m_hidden; }));
}

// The index to is the layer's place in the finished list. Both indices are checked before the list
// is touched.
void CSolvaneDoc::MoveLayer(int from, int to)
{
    BeforeUnrecordedChange();
    CLayer* layer = GetLayer(from);
    if (to < 0 || size_t(to) >= m_layers.size())
        throw CInvalidArgException();
    m_layers.erase(m_layers.begin() + from);
    m_layers.insert(m_layers.begin() + to, layer);
    // The same layer stays active, so its index follows the shift: moving layer 1 to 3 while 2 is
    // active makes the active index 1.
    const int before = m_activeLayer;
    if (from == m_activeLayer)
        m_activeLayer = to;
    else if (from < m_activeLayer && to >= m_activeLayer)
        --m_activeLayer;
    else if (from > m_activeLayer && to <= m_activeLayer)
        ++m_activeLayer;
    if (m_activeLayer != before)
        UpdateAllViews(nullptr, kHintActiveLayer, GetActiveLayer());
    SetModifiedFlag();
}

// The target is a gap in the list as it stands before the move. Moving 0 and 1 of A, B, C, D, E to
// 4 lowers the target to 2 as they are taken out, giving C, D, A, B, E. The indices then come back
// as 2 and 3.
void CSolvaneDoc::MoveLayers(std::vector<int>& indices, int target)
{
    BeforeUnrecordedChange();
    for (int index : indices)
        GetLayer(index);
    // Held as a pointer, since its index may shift several times before it is looked up again.
    CLayer* active = GetActiveLayer();
    std::vector<CLayer*> moved;
    moved.reserve(indices.size());
    for (int index : indices) {
        // An index listed twice moves its layer once. The layers keep the order in which they were
        // listed, not their order in the document.
        if (std::find(moved.begin(), moved.end(), m_layers[size_t(index)]) == moved.end())
            moved.push_back(m_layers[size_t(index)]);
    }
    for (CLayer* layer : moved) {
        const auto it = std::find(m_layers.begin(), m_layers.end(), layer);
        if (it - m_layers.begin() < target)
            --target;
        m_layers.erase(it);
    }
    // A target beyond either end puts the layers first or last.
    target = std::clamp(target, 0, int(m_layers.size()));
    m_layers.insert(m_layers.begin() + target, moved.begin(), moved.end());
    if (active)
        m_activeLayer = int(std::find(m_layers.begin(), m_layers.end(), active) - m_layers.begin());
    indices.clear();
    for (size_t i = 0; i < moved.size(); ++i)
        indices.push_back(target + int(i));
    UpdateAllViews(nullptr, kHintActiveLayer, active);
    SetModifiedFlag();
}

// The first index names the layer that stays and becomes active; the others are emptied into it
// and freed. A count of 1 merges nothing but still activates and renames that layer.
void CSolvaneDoc::MergeLayers(int count, const int* indices)
{
    BeforeUnrecordedChange();
    if (count < 1)
        return;
    for (int i = 0; i < count; ++i)
        GetLayer(indices[i]);
    HideTempShownActiveLayer();
    m_activeLayer = indices[0];
    CLayer* target = m_layers[size_t(m_activeLayer)];
    // Runs from the back so that erasing a layer does not shift those still to come. This needs
    // ascending indices: with 1, 3, 4, layer 4 goes first, then 3, and 1 still names the target.
    for (int i = count - 1; i >= 1; --i) {
        CLayer* source = m_layers[size_t(indices[i])];
        if (source == target)
            continue;
        // The merged objects keep their order behind the target's own.
        std::vector<CVQShape*> shapes(source->m_shapes.begin(), source->m_shapes.end());
        // Emptied before the objects are added, so none is on two layers at once and the source
        // has none left when it is freed.
        source->m_shapes.RemoveAll();
        for (CVQShape* shape : shapes)
            target->m_shapes.Add(shape);
        // The links must be taken over before the source is freed.
        target->TakeLinksFrom(*source);
        m_layers.erase(m_layers.begin() + indices[i]);
        FreeLayer(source);
    }
    if (target->m_hidden) {
        target->m_hidden = 0;
        m_activeLayerTempShown = 1;
    }
    target->m_name = numberedName(kMergedLayerString, m_activeLayer + 1);
    UpdateAllViews(nullptr, kHintActiveLayer, target);
    SetModifiedFlag();
}

int CSolvaneDoc::CountActiveLayerShapes(bool deep) const
{
    const CLayer* layer = GetActiveLayer();
    return layer ? layer->CountShapes(deep) : 0;
}

void CSolvaneDoc::OnLayersChanged()
{
    LimitZoomToDrawingSize();
    UpdateAllViews(nullptr, kHintAttributes, nullptr);
    SetModifiedFlag();
}

void CSolvaneDoc::GetExtents(LongRect& out, bool geometryOnly) const
{
    // Starts inverted, and stays so when no layer has extents; KeptInsidePages recognises an empty
    // drawing by that. Hidden layers count too.
    out = kEmptyStartLongRect;
    for (const CLayer* layer : m_layers) {
        LongRect r;
        layer->GetExtents(r, geometryOnly);
        // Only a rectangle inverted both ways is skipped, so a level or upright line of no
        // thickness still counts.
        if (r.right >= r.left || r.bottom >= r.top)
            out.UnionRect(r);
    }
}

// ---- objects --------------------------------------------------------------------

void CSolvaneDoc::AddShape(CVQShape* shape, CVQShape* replaced)
{
    // GetLayer and not GetActiveLayer, so that adding without an active layer throws.
    CLayer* layer = GetLayer(m_activeLayer);
    if (replaced)
        UpdateAllViews(nullptr, kHintShape, replaced);
    // A replaced object that is not on the active layer stays where it is;
    // the new one joins the front of the layer, so that the drawing holds it.
    if (!replaced || !layer->ReplaceShape(replaced, shape))
        layer->m_shapes.InsertAt(0, shape);
    UpdateAllViews(nullptr, kHintShape, shape);
    SetModifiedFlag();
}

void CSolvaneDoc::AddShapes(std::vector<CVQShape*>& shapes, CVQShape* replaced)
{
    CLayer* layer = GetLayer(m_activeLayer);
    if (replaced)
        UpdateAllViews(nullptr, kHintShape, replaced);
    if (!replaced || !layer->ReplaceShapeByList(replaced, shapes)) {
        // Each object goes to the front in turn, so A, B, C end up as C, B, A ahead of the older
        // objects.
        for (CVQShape* shape : shapes)
            layer->m_shapes.InsertAt(0, shape);
    }
    UpdateAllViews(nullptr, kHintShapeList, &shapes);
    SetModifiedFlag();
}

// Only an object on the active layer is deleted; one found elsewhere is left alive.
void CSolvaneDoc::DeleteShape(CVQShape* shape)
{
    if (CLayer* layer = GetActiveLayer()) {
        const int at = layer->m_shapes.Find(shape);
        if (at >= 0) {
            // The object drops its links while it still exists, so that the layer keeps none that
            // lead to freed memory.
            shape->RemoveLinks(layer->m_links);
            layer->m_shapes.RemoveAt(at);
            delete shape;
        }
    }
    SetModifiedFlag();
}

void CSolvaneDoc::DeleteShapes(const std::vector<CVQShape*>& shapes)
{
    CLayer* layer = GetActiveLayer();
    if (layer && !shapes.empty()) {
        // Each listed object carries its state in its own pass mark: listed,
        // then found on the layer, then doomed (an object listed twice goes
        // once). Every listed object is alive until the doomed are deleted,
        // and the marks of those that stay are cleared before that.
        constexpr BYTE kListed = 1, kOnLayer = 2, kDoomed = 3;
        auto clearMarks = [&shapes] {
            for (CVQShape* shape : shapes)
                shape->m_passMark = 0;
        };
        std::vector<CVQShape*> doomed;
        // Nothing is deleted inside this block, so the handler can still reach each listed object
        // to clear its mark.
        try {
            for (CVQShape* shape : shapes)
                shape->m_passMark = kListed;
            std::size_t held = 0;
            for (CVQShape* shape : layer->m_shapes)
                if (shape->m_passMark == kListed) {
                    shape->m_passMark = kOnLayer;
                    // The mark has just moved on from listed, so an object counts once and held is
                    // enough room for doomed.
                    ++held;
                }
            if (held == 0) {
                clearMarks();
            } else {
                // The listed objects the layer does not hold are cleared in
                // the same pass that finds the doomed.
                doomed.reserve(held);
                // With X, Y, X listed and only X on the layer: X is doomed, Y is cleared, and the
                // second X matches neither branch.
                for (CVQShape* shape : shapes) {
                    if (shape->m_passMark == kOnLayer) {
                        shape->m_passMark = kDoomed;
                        doomed.push_back(shape);
                    } else if (shape->m_passMark == kListed) {
                        shape->m_passMark = 0;
                    }
                }
                // A layer without links has none for the objects to drop.
                if (!layer->m_links.IsEmpty())
                    for (CVQShape* shape : doomed)
                        shape->RemoveLinks(layer->m_links);
                if (doomed.size() == std::size_t(layer->m_shapes.GetSize())) {
                    // Every object goes: the spatial index goes with them
                    // at once rather than object by object.
                    layer->m_shapes.RemoveAll([](CVQShape*) {});
                } else {
                    layer->m_shapes.RemoveIf([](const CVQShape* shape) { return shape->m_passMark == kDoomed; });
                }
            }
        } catch (...) {
            clearMarks();
            throw;
        }
        if (!doomed.empty() && layer->m_shapes.IsEmpty() && doomed.size() >= LayerDisposal::kAsideMinimum) {
            // The whole layer's objects point only at one another now: many
            // of them are freed on another thread, as a drawing an undo
            // step replaced is. A layer of our own carries them there.
            auto carrier = std::make_unique<CLayer>();
            // From here to the end of the loop, shapes means the carrier's array and hides the
            // parameter of that name.
            CVQShapeArray& shapes = carrier->m_shapes;
            for (std::size_t i = 0; i < doomed.size(); ++i) {
                try {
                    shapes.Add(doomed[i]);
                } catch (...) {
                    // The rest are freed here.
                    for (std::size_t k = i; k < doomed.size(); ++k)
                        delete doomed[k];
                    break;
                }
            }
            // Built before the carrier is released, so that if the allocation fails the carrier
            // still has an owner.
            std::vector<CLayer*> layers{carrier.get()};
            (void)carrier.release();
            LayerDisposal::Free(std::move(layers));
        } else {
            for (CVQShape* shape : doomed)
                delete shape;
        }
    }
    SetModifiedFlag();
}

// Moves the objects of hidden layers too and sends no hint to the views.
void CSolvaneDoc::OffsetAllShapes(const LongPoint& delta)
{
    for (CLayer* layer : m_layers) {
        for (CVQShape* shape : layer->m_shapes)
            shape->MoveBy(delta);
    }
    SetModifiedFlag();
}
