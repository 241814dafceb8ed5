/*
 * Lets the user edit the layers of the bound drawing, using the list's row numbers directly as
 * layer indices. Refresh binds the drawing, FillList copies its layers into the list, and
 * UpdateControls sets the other controls from the selection. The handlers change the drawing at
 * once and report it through OnLayersChanged, refilling the list where its rows or marks are
 * affected. While m_bFilling is set, selection signals are ignored, so code that changes the
 * selection itself calls UpdateControls afterwards. Refresh runs when the window is activated,
 * except while m_bMessageBoxUp is set, and through RefreshUnlessActive.
 */
#include "app/LayerSetupDlg.h"

#include "widgets/DialogText.h"
#include "document/Layer.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "platform/DC.h"
#include "platform/GdiPlus.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QCursor>
#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace {

// The marks beside the names: a small filled dot for the active layer, a
// check for each other visible one.
// A check box takes the state, repainting only when it changes (Qt repaints
// a box given its own state again).
void SetCheckState(QCheckBox* box, Qt::CheckState state)
{
    if (box->checkState() != state)
        box->setCheckState(state);
}

}  // namespace

QImage LayerSetupMark(bool active)
{
    QImage image(9, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    CDC dc(image);
    Gdiplus::Graphics g(&dc);
    g.SetSmoothingMode(Gdiplus::SmoothingMode::HighQuality);
    const Gdiplus::Pen pen{0xFF000000u, 1.5f, Gdiplus::LineCap::Square, Gdiplus::LineJoin::Bevel};
    if (active) {
        Gdiplus::GraphicsPath dot;
        // The outline is centred on the disc's edge and adds 0.75 pixels on each side, so the
        // 5-pixel disc comes out 6.5 pixels across.
        dot.AddEllipse(Gdiplus::RectF{1, 0.5f, 5, 5});
        g.FillPath(Gdiplus::SolidBrush(0xFF000000u), dot);
        g.DrawPath(pen, dot);
    } else {
        // The check's two strokes, each with its own square ends.
        for (const auto& [from, to] : {std::pair{POINTF{0, 3.5f}, POINTF{2.5f, 6}}, std::pair{POINTF{2.5f, 6}, POINTF{8, 0}}}) {
            Gdiplus::GraphicsPath stroke;
            stroke.AddLine(from, to);
            g.DrawPath(pen, stroke);
        }
    }
    return image;
}

namespace {

// Each call renders a new icon, so FillList asks for one only when a row's mark has changed.
QIcon Mark(bool active)
{
    return QIcon(QPixmap::fromImage(LayerSetupMark(active)));
}

// The values are those kept in m_hiddenState and m_grayedState: 0 for off, 1 for on and 2 for a
// selection whose layers differ.
Qt::CheckState StateOf(int value)
{
    return value == 2 ? Qt::PartiallyChecked : value == 1 ? Qt::Checked : Qt::Unchecked;
}

}  // namespace

CLayerSetupDlg::CLayerSetupDlg(std::function<CSolvaneDoc*()> activeDrawing, std::function<bool(CSolvaneDoc*)> isOpen,
                               QWidget* parent)
    : QDialog(parent), m_activeDrawing(std::move(activeDrawing)), m_isOpen(std::move(isOpen))
{
    setWindowTitle(LoadQString(kLayerSetupNoDrawing));
    m_pList = new QListWidget(this);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list and the name field share one filter, so Up and Down step through the layers
    // whichever of them has the focus.
    m_pList->installEventFilter(this);
    m_pName = new QLineEdit(this);
    m_pName->installEventFilter(this);
    m_pEditLayer = new QPushButton(LoadQString(kTextEditLayer), this);
    m_pRename = new QPushButton(LoadQString(kTextLayerSetupRename), this);
    // As the default button, Rename is what Enter in the name field presses.
    m_pRename->setDefault(true);
    m_pAdd = new QPushButton(LoadQString(kTextAdd), this);
    m_pHidden = new QCheckBox(LoadQString(kTextHidden), this);
    // The third state is needed to show a mixed selection; a click never leaves the box in it,
    // because the handler sets the state itself.
    m_pHidden->setTristate(true);
    m_pGrayed = new QCheckBox(LoadQString(kTextGrayed), this);
    m_pGrayed->setTristate(true);
    m_pScale = new QComboBox(this);
    m_pArrange = new QPushButton(LoadQString(kTextArrange), this);
    m_pMerge = new QPushButton(LoadQString(kTextMerge), this);
    m_pDelete = new QPushButton(LoadQString(kTextDelete), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pList, 0, 0, 5, 2);
    grid->addWidget(m_pName, 5, 0, 1, 2);
    grid->addWidget(m_pEditLayer, 6, 0);
    grid->addWidget(m_pRename, 6, 1);
    grid->addWidget(m_pAdd, 0, 2);
    grid->addWidget(m_pHidden, 1, 2);
    grid->addWidget(m_pGrayed, 2, 2);
    grid->addWidget(m_pScale, 3, 2);
    grid->addWidget(m_pArrange, 4, 2);
    grid->addWidget(m_pMerge, 5, 2);
    grid->addWidget(m_pDelete, 6, 2);

    // Filling and selecting from code would otherwise run UpdateControls in the middle of a
    // change, with list and drawing out of step.
    connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_bFilling)
            UpdateControls();
    });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnEditLayer(); });
    connect(m_pEditLayer, &QPushButton::clicked, this, &CLayerSetupDlg::OnEditLayer);
    connect(m_pRename, &QPushButton::clicked, this, &CLayerSetupDlg::OnRename);
    connect(m_pAdd, &QPushButton::clicked, this, &CLayerSetupDlg::OnAdd);
    // clicked is sent for the user's clicks but not for setCheckState, so UpdateControls can set
    // the boxes without changing any layer.
    connect(m_pHidden, &QCheckBox::clicked, this, &CLayerSetupDlg::OnHidden);
    connect(m_pGrayed, &QCheckBox::clicked, this, &CLayerSetupDlg::OnGrayed);
    connect(m_pScale, &QComboBox::activated, this, &CLayerSetupDlg::OnScale);
    connect(m_pArrange, &QPushButton::clicked, this, [this] {
        // The arrange commands, by their names (those of their undo steps),
        // in the order OnArrange takes them.
        static constexpr UINT kArrangeNames[] = {kUndoBringToFront, kUndoSendToBack, kUndoMoveForward, kUndoMoveBack};
        QMenu menu(this);
        for (int i = 0; i < 4; ++i)
            menu.addAction(LoadQString(kArrangeNames[i]))->setData(i);
        // A menu closed without a choice returns null, which becomes -1 and makes OnArrange do
        // nothing.
        QAction* chosen = menu.exec(QCursor::pos());
        OnArrange(chosen ? chosen->data().toInt() : -1);
    });
    connect(m_pMerge, &QPushButton::clicked, this, &CLayerSetupDlg::OnMerge);
    connect(m_pDelete, &QPushButton::clicked, this, &CLayerSetupDlg::OnDelete);
    SetControlsEnabled(false);
}

QPushButton* CLayerSetupDlg::GetButton(int id) const
{
    switch (id) {
    case kEditLayer: return m_pEditLayer;
    case kRename: return m_pRename;
    case kAdd: return m_pAdd;
    case kArrange: return m_pArrange;
    case kMerge: return m_pMerge;
    case kDelete: return m_pDelete;
    default: return nullptr;
    }
}

void CLayerSetupDlg::SetControlsEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_pAdd, m_pArrange, m_pDelete, m_pEditLayer, m_pGrayed, m_pHidden,
                                                      m_pList, m_pName, m_pMerge, m_pRename, m_pScale})
        w->setEnabled(on);
    // Records only the last switch of all controls together; UpdateControls enables and disables
    // single ones without touching it.
    m_bControlsEnabled = on;
}

void CLayerSetupDlg::Refresh()
{
    CSolvaneDoc* active = m_activeDrawing ? m_activeDrawing() : nullptr;
    // With no active drawing the bound one is kept, but only after m_isOpen confirms it: the
    // drawing may have been closed since the last refresh, and the pointer must not be used before
    // that check.
    if (!active && m_pDrawing && m_isOpen && m_isOpen(m_pDrawing))
        active = m_pDrawing;
    m_pDrawing = active;
    if (!m_pDrawing) {
        setWindowTitle(LoadQString(kLayerSetupNoDrawing));
        if (!m_pName->text().isEmpty())
            m_pName->clear();
        m_bFilling = true;
        if (m_pList->count() != 0)
            m_pList->clear();
        m_bFilling = false;
        if (m_pScale->count() != 0)
            m_pScale->clear();
        // No unit system has the value -1, so the next drawing refills the scale names that were
        // just cleared.
        m_scaleNamesSystem = -1;
        SetControlsEnabled(false);
        return;
    }
    setWindowTitle(LoadFormatted(kLayerSetupTitle, {m_pDrawing->GetTitle()}));
    const bool english = m_pDrawing->EnglishUnits() != 0;
    const int system = english ? 1 : 2;
    // The names depend only on the unit system, so they are loaded again only when it changes and
    // not at each idle pass.
    if (system != m_scaleNamesSystem) {
        m_pScale->clear();
        for (int index = 1; index < ScaleTableLast(english); ++index)
            m_pScale->addItem(LoadQString(ScaleNameId(english, index)));
        m_scaleNamesSystem = system;
    }
    // Enabling everything at each refresh would switch on controls that UpdateControls had
    // disabled, only for it to disable them again.
    if (!m_bControlsEnabled)
        SetControlsEnabled(true);
    FillList(true);
    UpdateControls();
}

// A refresh puts the stored name back into the name field, so while the user works in the window
// it would overwrite what is being typed.
void CLayerSetupDlg::RefreshUnlessActive()
{
    if (!isActiveWindow())
        Refresh();
}

// A quick fill keeps the items and updates them; a full one, or a changed count, rebuilds them. In
// both cases the selection goes to the active layer if the current row is another, so a caller
// that wants a different row must call SelectOnly afterwards.
void CLayerSetupDlg::FillList(bool quick)
{
    if (!m_pDrawing)
        return;
    const int count = m_pDrawing->GetLayerCount();
    const int active = m_pDrawing->ActiveLayerIndex();
    m_bFilling = true;
    if (!quick || m_pList->count() != count) {
        m_pList->clear();
        for (int i = 0; i < count; ++i)
            m_pList->addItem(QString());
        // The rebuilt list has lost its selection, so the active row has to be selected again
        // below even if its number is the same.
        quick = false;
    }
    // The idle refresh fills the list again and again: an item is touched
    // only where it changed, since a repaint would wake the refresh once
    // more, for ever (icons compare as different however alike).
    enum { kNoMark, kActiveMark, kShownMark };
    for (int i = 0; i < count; ++i) {
        const CLayer* layer = m_pDrawing->GetLayer(i);
        QListWidgetItem* item = m_pList->item(i);
        item->setText(QString::fromUtf8(layer->m_name.c_str()));
        // The active layer gets its dot even when its hidden flag is set.
        const int mark = i == active ? kActiveMark : layer->m_hidden ? kNoMark : kShownMark;
        const QVariant shown = item->data(Qt::UserRole);
        // A new item has no stored mark, and converting that to a number would give 0, the same as
        // kNoMark. The validity test keeps the two apart.
        if (!shown.isValid() || shown.toInt() != mark) {
            item->setData(Qt::UserRole, mark);
            item->setIcon(mark == kNoMark ? QIcon() : Mark(mark == kActiveMark));
        }
    }
    if (!quick || m_pList->currentRow() != active) {
        if (active >= 0 && active < count)
            SelectOnly(active);
    }
    m_bFilling = false;
}

// The earlier flag is restored rather than cleared, because FillList calls this while it is still
// filling. The selection changes silently, so the controls are left for the caller to update.
void CLayerSetupDlg::SelectOnly(int row)
{
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_pList->clearSelection();
    m_pList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_bFilling = filling;
}

// The rows come in ascending order. Hiding, graying, merging and deleting act on these, while
// editing, renaming, scaling and arranging act on the caret row alone.
std::vector<int> CLayerSetupDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_pList->count(); ++i)
        if (m_pList->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

int CLayerSetupDlg::CaretRow() const
{
    return m_pList->currentRow();
}

void CLayerSetupDlg::UpdateControls()
{
    if (!m_pDrawing)
        return;
    const std::vector<int> rows = SelectedRows();
    const int active = m_pDrawing->ActiveLayerIndex();
    if (rows.size() > 1) {
        m_pMerge->setEnabled(true);
        m_pRename->setEnabled(false);
        m_pEditLayer->setEnabled(false);
        int hidden = -1;
        int grayed = -1;
        bool activeSelected = false;
        // Each flag starts at -1 for not yet known, takes the first layer's value and turns to 2
        // at the first difference: hidden flags 1, 1, 0 give 1, 1, 2, and 2 then stays. If the
        // active layer is among the rows, both flags become 0 and both boxes are disabled.
        for (int row : rows) {
            if (row == active) {
                hidden = grayed = 0;
                activeSelected = true;
                break;
            }
            const CLayer* layer = m_pDrawing->GetLayer(row);
            hidden = hidden < 0 ? layer->m_hidden : (hidden != layer->m_hidden ? 2 : hidden);
            grayed = grayed < 0 ? layer->m_grayed : (grayed != layer->m_grayed ? 2 : grayed);
        }
        m_hiddenState = std::clamp(hidden, 0, 2);
        m_grayedState = std::clamp(grayed, 0, 2);
        SetCheckState(m_pHidden, StateOf(m_hiddenState));
        SetCheckState(m_pGrayed, StateOf(m_grayedState));
        m_pHidden->setEnabled(!activeSelected);
        m_pGrayed->setEnabled(!activeSelected);
        if (!m_pName->text().isEmpty())
            m_pName->clear();
        m_pName->setEnabled(false);
        if (m_pScale->currentIndex() != -1)
            m_pScale->setCurrentIndex(-1);
        // The blank name and scale stand for no single layer, and being disabled they cannot be
        // applied to one.
        m_pScale->setEnabled(false);
        return;
    }
    m_pMerge->setEnabled(false);
    m_pRename->setEnabled(true);
    m_pEditLayer->setEnabled(true);
    m_pName->setEnabled(true);
    const int caret = CaretRow();
    // Without a valid current row the remaining controls keep what they showed.
    if (caret < 0 || caret >= m_pDrawing->GetLayerCount())
        return;
    const CLayer* layer = m_pDrawing->GetLayer(caret);
    const bool isActive = caret == active;
    m_pHidden->setEnabled(!isActive);
    m_pGrayed->setEnabled(!isActive);
    // The active layer shows as neither hidden nor grayed whatever its flags say, in line with its
    // disabled boxes.
    m_hiddenState = !isActive && layer->m_hidden ? 1 : 0;
    m_grayedState = !isActive && layer->m_grayed ? 1 : 0;
    SetCheckState(m_pHidden, StateOf(m_hiddenState));
    SetCheckState(m_pGrayed, StateOf(m_grayedState));
    const QString name = QString::fromUtf8(layer->m_name.c_str());
    if (m_pName->text() != name)
        m_pName->setText(name);
    // The whole name is selected so that typing replaces it.
    if (m_pName->selectedText() != name)
        m_pName->selectAll();
    m_pScale->setEnabled(true);
    // Scale index 5 is item 4. An index of 0 gives -1, which leaves the combo blank.
    if (m_pScale->currentIndex() != layer->m_scaleIndex - 1)
        m_pScale->setCurrentIndex(layer->m_scaleIndex > 0 ? layer->m_scaleIndex - 1 : -1);
    if (isActiveWindow())
        m_pName->setFocus();
}

// Reached by the button and by a double click. Becoming active also clears the layer's hidden
// flag, so the layer being edited is visible.
void CLayerSetupDlg::OnEditLayer()
{
    const int caret = CaretRow();
    if (!m_pDrawing || caret < 0 || caret >= m_pDrawing->GetLayerCount())
        return;
    m_pDrawing->SetActiveLayer(caret);
    CLayer* layer = m_pDrawing->GetLayer(caret);
    layer->m_hidden = 0;
    m_pDrawing->SetActiveLayerTempShown(0);
    m_pDrawing->OnLayersChanged();
    FillList(true);
    UpdateControls();
}

void CLayerSetupDlg::OnAdd()
{
    if (!m_pDrawing)
        return;
    m_pDrawing->AddLayer();
    // The list is rebuilt before the selection, since the row of the added layer must exist first.
    // The row chosen is the one the drawing reports as active after the addition.
    FillList(false);
    SelectOnly(m_pDrawing->ActiveLayerIndex());
    UpdateControls();
    m_pDrawing->OnLayersChanged();
}

void CLayerSetupDlg::OnRename()
{
    const int caret = CaretRow();
    if (!m_pDrawing || caret < 0 || caret >= m_pDrawing->GetLayerCount() || !m_pName->isEnabled())
        return;
    CLayer* layer = m_pDrawing->GetLayer(caret);
    const QByteArray name = m_pName->text().toUtf8();
    // An unchanged name ends here, before the check for names in use, which could otherwise count
    // the layer's own name as taken.
    if (layer->m_name == name.constData())
        return;
    if (!m_pDrawing->IsLayerNameUnused(name.constData())) {
        AfxMessageBox(kMsgNameTaken, MB_OK);
        return;
    }
    layer->m_name = CString(name.constData(), size_t(name.size()));
    m_pDrawing->OnLayersChanged();
    FillList(true);
}

void CLayerSetupDlg::OnHidden()
{
    if (!m_pDrawing)
        return;
    // Qt has already moved the three-state box on by the time clicked arrives, so the new value is
    // worked out from the stored state instead: 0 becomes 1, while 1 and 2 become 0. A click on a
    // mixed selection therefore shows all its layers.
    m_hiddenState = m_hiddenState == 0 ? 1 : 0;
    m_pHidden->setCheckState(StateOf(m_hiddenState));
    for (int row : SelectedRows())
        m_pDrawing->GetLayer(row)->m_hidden = BYTE(m_hiddenState);
    // The marks in the list depend on the hidden flag, so they are brought up to date here;
    // graying has no mark and OnGrayed needs no such step.
    FillList(true);
    m_pDrawing->OnLayersChanged();
}

void CLayerSetupDlg::OnGrayed()
{
    if (!m_pDrawing)
        return;
    // The same rule as for hiding: a mixed selection is first set to not grayed, and the next
    // click grays all of it.
    m_grayedState = m_grayedState == 0 ? 1 : 0;
    m_pGrayed->setCheckState(StateOf(m_grayedState));
    for (int row : SelectedRows())
        m_pDrawing->GetLayer(row)->m_grayed = BYTE(m_grayedState);
    m_pDrawing->OnLayersChanged();
}

void CLayerSetupDlg::OnScale(int item)
{
    const int caret = CaretRow();
    if (!m_pDrawing || caret < 0 || caret >= m_pDrawing->GetLayerCount() || item < 0)
        return;
    CLayer* layer = m_pDrawing->GetLayer(caret);
    if (layer->ChangeScale(item + 1, *m_pDrawing)) {
        m_pDrawing->RecalcPages(true);
        m_pDrawing->OnLayersChanged();
        return;
    }
    // The combo already shows the refused choice, so it is set back to the scale the layer still
    // has before the message appears.
    m_pScale->setCurrentIndex(layer->m_scaleIndex > 0 ? layer->m_scaleIndex - 1 : -1);
    AfxMessageBox(kMsgMaxDrawingSize, MB_OK);
}

void CLayerSetupDlg::OnArrange(int choice)
{
    if (!m_pDrawing || choice < 0)
        return;
    const int from = CaretRow();
    const int count = m_pList->count();
    if (from < 0 || from >= count)
        return;
    // Bringing to the front means moving to the last row. With 4 layers and the caret on 1,
    // choices 0 to 3 give targets 3, 0, 2 and 0. A layer already at the end it should move towards
    // keeps its row, and nothing is changed.
    int target = from;
    switch (choice) {
    case 0: target = count - 1; break;
    case 1: target = 0; break;
    case 2: if (from < count - 1) target = from + 1; break;
    case 3: if (from > 0) target = from - 1; break;
    default: return;
    }
    if (target == from)
        return;
    m_pDrawing->MoveLayer(from, target);
    // The refill selects the active layer, so the moved one is selected again at its new row.
    FillList(false);
    SelectOnly(target);
    UpdateControls();
    m_pDrawing->OnLayersChanged();
}

void CLayerSetupDlg::OnMerge()
{
    if (!m_pDrawing)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.size() < 2)
        return;
    // Closing a message box activates this window again, and the refresh that follows would reset
    // the selection; the flag holds it off until the merge is finished.
    m_bMessageBoxUp = true;
    const int scale = m_pDrawing->GetLayer(rows.front())->m_scaleIndex;
    // Only layers of equal scale can be merged, so each is compared with the first selected one.
    // The question about undo comes only after this test has passed.
    const bool same = std::all_of(rows.begin(), rows.end(),
                                  [&](int r) { return m_pDrawing->GetLayer(r)->m_scaleIndex == scale; });
    if (!same) {
        AfxMessageBox(kMsgMergeScales, MB_OK | MB_ICONWARNING);
    } else if (AfxMessageBox(kMsgNotUndoable, MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING) == IDOK) {
        m_pDrawing->MergeLayers(int(rows.size()), rows.data());
        FillList(false);
        UpdateControls();
        m_pDrawing->OnLayersChanged();
    }
    m_bMessageBoxUp = false;
}

void CLayerSetupDlg::OnDelete()
{
    if (!m_pDrawing)
        return;
    std::vector<int> rows = SelectedRows();
    // At least one layer has to stay: with 3 layers and all 3 selected, nothing is deleted and
    // only the message appears.
    if (m_pDrawing->GetLayerCount() - int(rows.size()) <= 0) {
        AfxMessageBox(kMsgLastLayer, MB_OK | MB_ICONERROR);
        return;
    }
    // The index moves on only past a row that stays. When row 1 of 3 is deleted, the old row 2
    // becomes row 1 and is looked at next. Layer and list item go together, which keeps rows and
    // layer indices equal through the loop.
    for (int i = 0; i < m_pList->count();) {
        if (!m_pList->item(i)->isSelected()) {
            ++i;
            continue;
        }
        CLayer* layer = m_pDrawing->GetLayer(i);
        if (layer->CountShapes(false) > 0) {
            // The loop reads the selection from the list as it goes, so a refresh on the window's
            // return from this box would make it lose the rows still to be deleted.
            m_bMessageBoxUp = true;
            const int answer = AfxMessageBox(LoadFormatted(kMsgLayerHasShapes, {QString::fromUtf8(layer->m_name.c_str())}),
                                             MB_YESNO | MB_DEFBUTTON2);
            m_bMessageBoxUp = false;
            if (answer != IDYES) {
                // A No keeps just this layer; the other selected ones are still handled.
                ++i;
                continue;
            }
        }
        m_pDrawing->DeleteLayer(i);
        m_bFilling = true;
        // takeItem hands the item over to the caller, which has to delete it.
        delete m_pList->takeItem(i);
        m_bFilling = false;
    }
    FillList(true);
    // This comes after FillList, which would move the selection to the active layer.
    SelectOnly(0);
    UpdateControls();
    m_pDrawing->OnLayersChanged();
}

void CLayerSetupDlg::MoveCaret(int step)
{
    const int count = m_pList->count();
    if (count == 0)
        return;
    // The caret wraps at both ends, and adding count keeps the remainder from being negative: with
    // 5 rows, going up from 0 gives (-1 + 5) % 5 = 4, and going down from 4 gives 0.
    const int row = ((CaretRow() + step) % count + count) % count;
    SelectOnly(row);
    UpdateControls();
}

bool CLayerSetupDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_pList->count() > 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            MoveCaret(key == Qt::Key_Up ? -1 : 1);
            // The key is consumed, so the list does not also move its own current row.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Activation brings in changes made to the drawing while another window was in use.
bool CLayerSetupDlg::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !m_bMessageBoxUp)
        Refresh();
    return QDialog::event(event);
}
