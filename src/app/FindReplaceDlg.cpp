/*
 * Finds objects whose data fields equal the typed texts and replaces their fields, the objects
 * themselves or both. Search fills a list of matches and sets the position before the first; Find
 * Next steps through it, and both replace commands work on the object at that position and then
 * step on. The list holds bare shape pointers, so it lasts only while the dialog is bound to a
 * view: activation binds and searches afresh, deactivation clears it except during a mouse pick. A
 * separate lookup finds the object to copy from. UpdateStatus turns this state into the status
 * text and the enabled buttons.
 */
#include "app/FindReplaceDlg.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQShape.h"
#include "platform/CodePage.h"
#include "platform/FrameWnd.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "undo/UndoHistory.h"
#include "view/SelectionOperations.h"
#include "view/SolvaneView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Compares whole texts, not parts of them, and skips fields that are not in use. With no field in
// use it returns true for any shape, so callers must rule that case out.
bool FieldsEqual(const CVQShape& shape, const std::array<bool, 5>& use, const std::array<CString, 5>& texts)
{
    const CVQShape::InfoArray& info = shape.GetInfoArray();
    for (size_t i = 0; i < use.size(); ++i) {
        if (use[i] && !(info[i] == texts[i]))
            return false;
    }
    return true;
}

// The layers a search walks: the active one, or all from the first.
std::vector<int> SearchedLayers(const CSolvaneDoc& doc, bool allLayers)
{
    std::vector<int> layers;
    if (allLayers) {
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            layers.push_back(i);
    } else if (doc.ActiveLayerIndex() >= 0 && doc.ActiveLayerIndex() < doc.GetLayerCount()) {
        // An active index out of range leaves the list empty, and the search then finds nothing.
        layers.push_back(doc.ActiveLayerIndex());
    }
    return layers;
}

// Scrolls so that the centre of the object's extents comes to the middle of
// the visible drawing area.
void CentreOnShape(CSolvaneView& view, const CVQShape& shape)
{
    const LongRect& r = shape.m_extents;
    // The sums are made in 64 bits, so two large coordinates cannot overflow before they are
    // halved.
    const LongPoint centre{Fixed((std::int64_t(r.left) + r.right) / 2), Fixed((std::int64_t(r.top) + r.bottom) / 2)};
    POINT p;
    view.Services().GetMapper().LPtoDPPoint(p, centre);
    const POINT size = view.Services().GetViewportSize();
    // Clamped at 0 for objects near the origin: a centre at x = 100 in a view 600 wide would
    // otherwise ask for -200.
    view.ScrollTo(std::max(0, int(p.x - size.x / 2)), std::max(0, int(p.y - size.y / 2)));
}

} // namespace

std::vector<FoundObject> FindByFields(const CSolvaneDoc& doc, bool allLayers, const std::array<bool, 5>& use,
                                      const std::array<CString, 5>& texts)
{
    std::vector<FoundObject> found;
    std::string joined;
    for (size_t i = 0; i < use.size(); ++i) {
        // Joining the texts shows whether any used field has content; without one the search would
        // match every object with those fields empty. An empty used field beside a filled one does
        // count: the object's field must then be empty too.
        if (use[i])
            joined += texts[i];
    }
    if (joined.empty())
        return found;
    for (int index : SearchedLayers(doc, allLayers)) {
        const CLayer* layer = doc.GetLayer(index);
        if (!layer)
            continue;
        const std::vector<CVQShape*>& shapes = layer->m_shapes.Objects();
        // Walks each layer from its last object to its first; locked objects are left out, so they
        // are never replaced.
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
            if (!(*it)->m_locked && FieldsEqual(**it, use, texts))
                found.push_back({*it, index});
        }
    }
    return found;
}

CFindReplaceDlg::CFindReplaceDlg(std::function<CSolvaneView*()> activeView, QWidget* parent)
    : QDialog(parent), m_activeView(std::move(activeView))
{
    setWindowTitle(LoadQString(kFindReplaceCaption));
    // The dialog deletes itself on closing, so it must be created with new, and pointers to it end
    // with the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    m_pCriteria = new QWidget(this);
    auto* grid = new QGridLayout(m_pCriteria);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(LoadQString(kFindLabel), m_pCriteria), 0, 2);
    grid->addWidget(new QLabel(LoadQString(kReplaceLabel), m_pCriteria), 0, 3);
    for (int i = 0; i < 5; ++i) {
        const size_t f = size_t(i);
        m_use[f] = new QCheckBox(m_pCriteria);
        m_labels[f] = new QLabel(m_pCriteria);
        m_find[f] = new QLineEdit(m_pCriteria);
        m_replace[f] = new QLineEdit(m_pCriteria);
        grid->addWidget(m_use[f], i + 1, 0);
        grid->addWidget(m_labels[f], i + 1, 1);
        grid->addWidget(m_find[f], i + 1, 2);
        grid->addWidget(m_replace[f], i + 1, 3);
        // textEdited fires for typing but not for setText, so code that fills these boxes has to
        // call Search itself.
        connect(m_find[f], &QLineEdit::textEdited, this, [this] { Search(); });
        connect(m_use[f], &QCheckBox::toggled, this, [this] { Search(); });
        connect(m_replace[f], &QLineEdit::textEdited, this, [this] {
            LookUpReplaceSource();
            UpdateStatus();
        });
    }
    auto* findMouse = new QPushButton(LoadQString(kUseMouse), m_pCriteria);
    auto* replaceMouse = new QPushButton(LoadQString(kUseMouse), m_pCriteria);
    grid->addWidget(findMouse, 6, 2);
    grid->addWidget(replaceMouse, 6, 3);
    m_pMode = new QComboBox(m_pCriteria);
    // The order of the texts must match the mode constants, since the current index is compared
    // with them directly.
    for (UINT i = 0; i < 3; ++i)
        m_pMode->addItem(LoadQString(kFindReplaceModes + i));
    m_pMode->setCurrentIndex(kObjectAndData);
    // The label's "&" marks its key: it is the mode box's label.
    auto* modeLabel = new QLabel(LoadQString(kModeLabel), m_pCriteria);
    modeLabel->setBuddy(m_pMode);
    grid->addWidget(modeLabel, 7, 1);
    grid->addWidget(m_pMode, 7, 2);
    m_pAllLayers = new QCheckBox(LoadQString(kAllLayers), m_pCriteria);
    grid->addWidget(m_pAllLayers, 7, 3);

    m_pFindNext = new QPushButton(LoadQString(kFindNext), this);
    m_pReplace = new QPushButton(LoadQString(kReplaceButton), this);
    m_pReplaceAll = new QPushButton(LoadQString(kReplaceAll), this);
    m_pUndo = new QPushButton(LoadQString(kUndoButton), this);
    m_pStatus = new QLabel(LoadQString(kNoneFound), this);
    m_pCollapse = new QToolButton(this);
    m_pCollapse->setArrowType(Qt::UpArrow);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_pFindNext, m_pReplace, m_pReplaceAll, m_pUndo})
        buttons->addWidget(w);
    buttons->addWidget(m_pStatus, 1);
    buttons->addWidget(m_pCollapse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pCriteria);
    layout->addLayout(buttons);

    connect(findMouse, &QPushButton::clicked, this, [this] { OnUseMouse(false); });
    connect(replaceMouse, &QPushButton::clicked, this, [this] { OnUseMouse(true); });
    connect(m_pMode, &QComboBox::activated, this, [this] { UpdateStatus(); });
    connect(m_pAllLayers, &QCheckBox::toggled, this, [this] { Search(); });
    connect(m_pFindNext, &QPushButton::clicked, this, &CFindReplaceDlg::OnFindNext);
    connect(m_pReplace, &QPushButton::clicked, this, &CFindReplaceDlg::OnReplace);
    connect(m_pReplaceAll, &QPushButton::clicked, this, &CFindReplaceDlg::OnReplaceAll);
    connect(m_pUndo, &QPushButton::clicked, this, &CFindReplaceDlg::OnUndo);
    connect(m_pCollapse, &QToolButton::clicked, this, &CFindReplaceDlg::ToggleCollapsed);

    // The first field takes part; one selected object gives its fields.
    m_use[0]->setChecked(true);
    // No search runs for these texts yet; Bind does that when the window is activated.
    FillFromView();
    m_pUndo->setEnabled(false);
    UpdateStatus();
}

CFindReplaceDlg::~CFindReplaceDlg() = default;

// Acts only on a selection of exactly one object; otherwise the boxes keep their texts.
void CFindReplaceDlg::FillFromView()
{
    CSolvaneView* view = m_activeView ? m_activeView() : nullptr;
    if (!view || view->GetSelection().size() != 1)
        return;
    const CVQShape::InfoArray& info = view->GetSelection().front()->GetInfoArray();
    for (size_t i = 0; i < m_find.size(); ++i)
        m_find[i]->setText(CodePage::ToQString(info[i]));
}

// While the window is inactive the user can edit the drawing and delete found objects, so the
// pointers are dropped and the search is repeated on return. A pick also deactivates the window
// but keeps the binding.
bool CFindReplaceDlg::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // Back from a pick, or shown again after one that was abandoned.
        m_bPicking = false;
        Bind();
    }
    else if (event->type() == QEvent::WindowDeactivate && !m_bPicking)
        Unbind();
    return QDialog::event(event);
}

void CFindReplaceDlg::closeEvent(QCloseEvent* event)
{
    Unbind();
    m_bCollapsed = false;
    QDialog::closeEvent(event);
}

void CFindReplaceDlg::Bind()
{
    m_pView = m_activeView ? m_activeView() : nullptr;
    m_pViewWindow = m_pView;
    if (CSolvaneDoc* doc = m_pView ? m_pView->GetDocument() : nullptr) {
        for (size_t i = 0; i < m_labels.size(); ++i)
            m_labels[i]->setText(CodePage::ToQString(doc->FieldNames()[i]));
    }
    Search();
    // Undo in this dialog is offered only for a replacement made since the last binding.
    m_pUndo->setEnabled(false);
}

void CFindReplaceDlg::Unbind()
{
    m_pView = nullptr;
    m_pViewWindow.clear();
    m_found.clear();
    m_gone.clear();
    m_current = -1;
    m_pSource = nullptr;
}

// Converts the typed texts to the code page of the fields, and keeps for each field the characters
// that were lost on the way.
CFindReplaceDlg::FieldTexts CFindReplaceDlg::Texts(const std::array<QLineEdit*, 5>& edits) const
{
    FieldTexts out;
    for (size_t i = 0; i < edits.size(); ++i) {
        const QString typed = edits[i]->text();
        out.texts[i] = CString(CodePage::FromQString(typed));
        out.notHeld[i] = CodePage::NotHeld(typed);
    }
    return out;
}

namespace {

// Adds each character once: "abca" added to "b" gives "bac". A surrogate pair is kept together as
// one character, so the text is not cut inside it.
void AddCharacters(QString& to, const QString& characters)
{
    for (qsizetype i = 0; i < characters.size();) {
        const qsizetype units = characters.at(i).isHighSurrogate() && i + 1 < characters.size() ? 2 : 1;
        const QString character = characters.mid(i, units);
        i += units;
        if (!to.contains(character))
            to += character;
    }
}

} // namespace

void CFindReplaceDlg::Search()
{
    m_found.clear();
    m_gone.clear();
    // -1 means that no match has been visited yet; Replace needs a position of 0 or more.
    m_current = -1;
    m_findNotHeld.clear();
    CSolvaneDoc* doc = m_pView && m_pViewWindow ? m_pView->GetDocument() : nullptr;
    if (doc) {
        std::array<bool, 5> use{};
        const FieldTexts find = Texts(m_find);
        for (size_t i = 0; i < use.size(); ++i) {
            use[i] = m_use[i]->isChecked();
            if (use[i])
                AddCharacters(m_findNotHeld, find.notHeld[i]);
        }
        // A text the fields cannot hold would match a '?' that stands for
        // some other character: it finds nothing.
        if (m_findNotHeld.isEmpty())
            m_found = FindByFields(*doc, m_pAllLayers->isChecked(), use, find.texts);
    }
    // Both run even without a document, so that an old source, status text and enabled buttons do
    // not remain.
    LookUpReplaceSource();
    UpdateStatus();
}

// Finds the object that replacements are copied from: the first one whose five fields all equal
// the replacement texts, with empty boxes matching empty fields only. The use boxes play no part,
// and locked objects qualify, since the source is only copied.
void CFindReplaceDlg::LookUpReplaceSource()
{
    m_pSource = nullptr;
    m_replaceNotHeld.clear();
    CSolvaneDoc* doc = m_pView && m_pViewWindow ? m_pView->GetDocument() : nullptr;
    if (!doc)
        return;
    const FieldTexts replace = Texts(m_replace);
    for (const QString& notHeld : replace.notHeld)
        AddCharacters(m_replaceNotHeld, notHeld);
    const std::array<CString, 5>& texts = replace.texts;
    // With all boxes empty, any object without data would match, so there is no source then.
    if (!m_replaceNotHeld.isEmpty() ||
        std::all_of(texts.begin(), texts.end(), [](const CString& t) { return t.empty(); }))
        return;
    std::array<bool, 5> all;
    all.fill(true);
    for (int index : SearchedLayers(*doc, m_pAllLayers->isChecked())) {
        const std::vector<CVQShape*>& shapes = doc->GetLayer(index)->m_shapes.Objects();
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
            if (FieldsEqual(**it, all, texts)) {
                m_pSource = *it;
                return;
            }
        }
    }
}

void CFindReplaceDlg::UpdateStatus()
{
    const int count = int(m_found.size());
    // The object at the current position still counts. With 5 matches, positions -1 and 0 give 5,
    // position 1 gives 4 and position 5, past the end, gives 0.
    const int remaining = m_current > 0 ? count - m_current : count;
    QString status = remaining > 0 ? LoadQString(kFound).replace(QStringLiteral("%d"), QString::number(remaining))
                                   : LoadQString(kNoneFound);
    QString notHeld = m_findNotHeld;
    AddCharacters(notHeld, m_replaceNotHeld);
    if (!notHeld.isEmpty())
        status += QLatin1Char('\n') + LoadQString(kFieldCharactersNotHeld).arg(notHeld);
    m_pStatus->setText(status);
    const bool bound = m_pView && m_pViewWindow;
    const int mode = m_pMode->currentIndex();
    // Replacement texts the fields cannot hold are never written.
    const bool canReplace = bound && m_replaceNotHeld.isEmpty() && (mode == kDataOnly || m_pSource);
    // Replace needs an object already visited, while Replace All can start by itself. Both need a
    // source object, except in data-only mode.
    m_pFindNext->setEnabled(bound && remaining > 0);
    m_pReplace->setEnabled(canReplace && remaining > 0 && m_current >= 0);
    m_pReplaceAll->setEnabled(canReplace && remaining > 0);
}

void CFindReplaceDlg::OnFindNext()
{
    if (!m_pView || !m_pViewWindow)
        return;
    m_pView->UndoHistory().PushUndo(0);
    m_pUndo->setEnabled(false);
    // May step one past the last match. The selection then stays, and the status reports none
    // found.
    ++m_current;
    if (m_current < int(m_found.size())) {
        const FoundObject& next = m_found[size_t(m_current)];
        // An edit in place ends before the selection moves on.
        m_pView->EndTextEdit();
        m_pView->Selecting().DeselectAll();
        CSolvaneDoc* doc = m_pView->GetDocument();
        // The match's layer has to be active before the object is selected; ReplaceCurrent also
        // relies on this when it takes the active layer as the object's own.
        if (doc->ActiveLayerIndex() != next.layer)
            doc->SetActiveLayer(next.layer);
        CentreOnShape(*m_pView, *next.shape);
        m_pView->Services().SelectShape(next.shape, false, false);
    }
    UpdateStatus();
}

// Reads the boxes again instead of relying on the button state, so the replace commands hold to
// the rule even when called directly.
bool CFindReplaceDlg::ReplacementHeld() const
{
    const FieldTexts replace = Texts(m_replace);
    return std::all_of(replace.notHeld.begin(), replace.notHeld.end(), [](const QString& n) { return n.isEmpty(); });
}

void CFindReplaceDlg::OnReplace()
{
    if (!m_pView || !m_pViewWindow || m_current < 0 || m_current >= int(m_found.size()) || !ReplacementHeld())
        return;
    // The undo step is recorded before the object changes, so that it holds the earlier state.
    m_pView->UndoHistory().PushUndo(kUndoReplace);
    m_pUndo->setEnabled(true);
    ReplaceCurrent();
}

void CFindReplaceDlg::OnReplaceAll()
{
    if (!m_pView || !m_pViewWindow || m_found.empty() || !ReplacementHeld())
        return;
    // One step is recorded for the whole run, so a single Undo takes back all replacements.
    m_pView->UndoHistory().PushUndo(kUndoReplace);
    m_pUndo->setEnabled(true);
    // Starts at the first match only if none was visited; otherwise it goes on from the current
    // one and leaves the matches passed earlier alone.
    if (m_current < 0)
        OnFindNext();
    // Find Next drops the redo states and disables Undo; the step stands.
    m_pUndo->setEnabled(true);
    // ReplaceCurrent moves the position on through OnFindNext, which is what ends this loop.
    while (m_pView && m_current >= 0 && m_current < int(m_found.size()))
        ReplaceCurrent();
    m_pUndo->setEnabled(true);
}

void CFindReplaceDlg::ReplaceCurrent()
{
    CSolvaneView* view = m_pView;
    CSolvaneDoc* doc = view->GetDocument();
    CVQShape* object = m_found[size_t(m_current)].shape;
    // An area label can be a match in its own right and vanish with its object earlier in the run.
    // Its pointer must not be used again, so the entry is skipped.
    if (m_gone.count(object)) {
        OnFindNext();
        m_pUndo->setEnabled(true);
        return;
    }
    const int mode = m_pMode->currentIndex();
    const FieldTexts replace = Texts(m_replace);
    const std::array<CString, 5>& replacement = replace.texts;
    CVQShape::InfoArray values = object->GetInfoArray();
    if (mode != kObjectOnly) {
        for (size_t i = 0; i < replacement.size(); ++i) {
            // An empty replacement text keeps the old field in data-only mode but clears it in the
            // combined mode. With replacements "M6" and "", the fields "M5" and "steel" become
            // "M6" and "steel", or "M6" and "".
            if (!(mode == kDataOnly && replacement[i].empty()))
                values[i] = replacement[i];
        }
    }
    // The source itself only takes the values and stays in place, because later matches are still
    // to be copied from it.
    if (mode == kDataOnly || !m_pSource || m_pSource == object) {
        object->SetInfoArray(values);
    } else {
        CLayer* layer = doc->GetActiveLayer();
        view->Selecting().DeselectAll();
        view->Services().InvalidateShape(object, true);
        // The label has to be noted while it is shown, before ShowAreaLabel(false) takes it away.
        if (CVQShape* label = object->GetShownAreaLabel())
            m_gone.insert(label);
        m_gone.insert(object);
        object->ShowAreaLabel(false, *view);
        std::unique_ptr<CVQShape> copy = m_pSource->CreateCopy();
        copy->DeleteAttachedLabel();
        // The copy takes over the old object's datum, so it lands where that object was.
        copy->MoveDatumTo(object->GetDatum());
        // Overwrites the fields that came with the source. In object-only mode the values are
        // still those of the old object, so its data survives the exchange.
        copy->SetInfoArray(values);
        CVQShape* placed = copy.get();
        // The layer owns the copy only if the replacement succeeds; otherwise the unique_ptr still
        // holds it and deletes it.
        if (layer && layer->ReplaceShape(object, placed)) {
            copy.release();
            view->Services().SelectShape(placed, false, false);
        }
    }
    OnFindNext();
    // Find Next dropped the redo states without recording: the Replace step stays.
    m_pUndo->setEnabled(true);
    doc->SetModifiedFlag();
}

void CFindReplaceDlg::OnUndo()
{
    if (!m_pView || !m_pViewWindow)
        return;
    m_pView->OnCmdMsg(kCmdEditUndo, CCmdTarget::Code::Command, nullptr);
    m_pUndo->setEnabled(false);
    // Undo may have exchanged the objects behind the found pointers, so the list is built again.
    Search();
}

void CFindReplaceDlg::OnUseMouse(bool replace)
{
    // Falls back on the active view when the dialog is not bound.
    CSolvaneView* view = m_pView && m_pViewWindow ? m_pView : (m_activeView ? m_activeView() : nullptr);
    if (!view)
        return;
    m_mouseTarget = replace ? 1 : 0;
    // Must be set before hide, because hiding deactivates the window and would otherwise unbind
    // the dialog.
    m_bPicking = true;
    hide();
    view->activateWindow();
    view->setFocus();
    view->BeginPickShape(this, this);
}

// Ends a pick and brings the dialog back in each case; a null shape leaves the boxes as they were.
void CFindReplaceDlg::OnShapeSelected(CVQShape* shape)
{
    m_bPicking = false;
    show();
    raise();
    activateWindow();
    // Covers the case where showing the window has not yet led to an activation event that binds
    // it.
    if (!m_pView)
        Bind();
    if (!shape)
        return;
    const CVQShape::InfoArray& info = shape->GetInfoArray();
    // An object without data would give five empty texts, which neither the search nor the source
    // lookup accepts.
    if (info.AllEmpty()) {
        AfxMessageBox(m_mouseTarget == 0 ? kNoFindInfo : kNoReplaceInfo, MB_OK | MB_ICONERROR);
        return;
    }
    auto& edits = m_mouseTarget == 0 ? m_find : m_replace;
    for (size_t i = 0; i < edits.size(); ++i)
        edits[i]->setText(CodePage::ToQString(info[i]));
    // setText does not trigger the typing handlers, so the matching update is called here. New
    // replacement texts leave the found list and the position alone.
    if (m_mouseTarget == 0) {
        Search();
    } else {
        LookUpReplaceSource();
        UpdateStatus();
    }
}

void CFindReplaceDlg::ToggleCollapsed()
{
    m_bCollapsed = !m_bCollapsed;
    m_pCriteria->setVisible(!m_bCollapsed);
    m_pCollapse->setArrowType(m_bCollapsed ? Qt::DownArrow : Qt::UpArrow);
    // Lets the window shrink or grow to the new content; hiding the criteria alone would leave its
    // size unchanged.
    adjustSize();
}
