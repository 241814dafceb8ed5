/*
 * Reads a target position or an offset, a copy flag and a target layer, and moves the selection
 * through the callbacks in m_actions. m_offset changes its meaning on the way: it starts as the
 * selection's reference position, ReadOffset turns it into the offset to move by, and MoveBy sets
 * it to the new reference position when the view reports one. Apply and Apply Reverse run
 * ReadOffset and then MoveBy; accept only runs ReadOffset and leaves the move to the caller, who
 * takes m_offset, m_bCopy and m_nLayer.
 */
#include "tools/MoveObjectDlg.h"

#include "widgets/NumberEdit.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/EditToolIds.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

QString NameOfLayer(const CLayer* layer)
{
    return layer ? QString::fromUtf8(layer->m_name.c_str()) : QString();
}

}  // namespace

CMoveObjectDlg::CMoveObjectDlg(CSolvaneDoc* doc, const LongPoint& reference, Actions actions, QWidget* parent)
    : QDialog(parent), m_offset(reference), m_pDoc(doc), m_actions(std::move(actions))
{
    setWindowTitle(LoadQString(kTextMoveObject));
    // A negative index for the active layer, or no document, falls back to layer 0.
    m_nLayer = doc ? std::max(doc->ActiveLayerIndex(), 0) : 0;
    m_pLayerName = new QPushButton(this);
    m_pLayerName->setFlat(true);
    m_pX = new CNumberEdit(this);
    m_pY = new CNumberEdit(this);
    for (CNumberEdit* edit : {m_pX, m_pY})
        edit->SetDocument(doc);
    m_pXLabel = new QLabel(this);
    m_pYLabel = new QLabel(this);
    m_pCopy = new QCheckBox(LoadQString(kTextMoveACopy), this);
    m_pModes[0] = new QRadioButton(LoadQString(kTextAbsolute), this);
    m_pModes[1] = new QRadioButton(LoadQString(kTextRelative), this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(LoadQString(kTextApplyAndClose), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(LoadQString(kTextDone), QDialogButtonBox::RejectRole);
    // Buttons with the action role emit neither accepted nor rejected, so these two need their own
    // connections and leave the dialog open.
    m_pApply = buttons->addButton(LoadQString(kTextMoveObjectApply), QDialogButtonBox::ActionRole);
    m_pApplyReverse = buttons->addButton(LoadQString(kTextApplyReverse), QDialogButtonBox::ActionRole);
    // accept is virtual, so this connection still reaches the override that reads the fields.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pApply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_pApplyReverse, &QPushButton::clicked, this, [this] { OnApplyReverse(); });
    connect(m_pModes[0], &QRadioButton::clicked, this, [this] { OnAbsolute(); });
    connect(m_pModes[1], &QRadioButton::clicked, this, [this] { OnRelative(); });
    connect(m_pLayerName, &QPushButton::clicked, this, [this] { PopUpLayerMenu(); });

    auto* grid = new QGridLayout(this);
    // The label's letter takes the keyboard to the layer's name.
    auto* layer = new QLabel(LoadQString(kTextToLayer), this);
    layer->setBuddy(m_pLayerName);
    grid->addWidget(layer, 0, 0);
    grid->addWidget(m_pLayerName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(LoadQString(kTextToCoordinates), this), 1, 0, 1, 3);
    m_pXLabel->setBuddy(m_pX);
    m_pYLabel->setBuddy(m_pY);
    grid->addWidget(m_pXLabel, 2, 0);
    grid->addWidget(m_pX, 2, 1, 1, 2);
    grid->addWidget(m_pYLabel, 3, 0);
    grid->addWidget(m_pY, 3, 1, 1, 2);
    grid->addWidget(m_pModes[0], 4, 0);
    grid->addWidget(m_pModes[1], 4, 1);
    grid->addWidget(m_pCopy, 5, 0, 1, 3);
    grid->addWidget(buttons, 6, 0, 1, 3);

    // The active layer is the first target; a name with no other layer to
    // choose is shown disabled.
    CLayer* active = doc ? doc->GetLayer(m_nLayer) : nullptr;
    m_pLayerName->setText(NameOfLayer(active));
    // A visible active layer counts as one enabled entry itself, so a real choice needs at least
    // two.
    int enabled = 0;
    for (const LayerEntry& entry : LayerEntries())
        enabled += entry.enabled ? 1 : 0;
    m_pLayerName->setEnabled(enabled > 1);
    m_pModes[m_nMode]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called here to fill the labels and
    // fields and to set the state of Apply Reverse.
    if (m_nMode == 0)
        OnAbsolute();
    else
        OnRelative();
}

// The index in an entry is the layer's place in the document, not in the list, because hidden
// layers are left out. Without an active layer the entries are all disabled.
std::vector<CMoveObjectDlg::LayerEntry> CMoveObjectDlg::LayerEntries() const
{
    std::vector<LayerEntry> entries;
    if (!m_pDoc)
        return entries;
    const CLayer* active = m_pDoc->GetActiveLayer();
    for (int i = 0; i < m_pDoc->GetLayerCount(); ++i) {
        const CLayer* layer = m_pDoc->GetLayer(i);
        if (!layer || layer->m_hidden)
            continue;
        entries.push_back({i, NameOfLayer(layer), active && layer->m_scaleIndex == active->m_scaleIndex});
    }
    return entries;
}

// Looks the index up in a fresh list, so a hidden layer, one of another scale or an unknown index
// leaves the target unchanged.
void CMoveObjectDlg::ChooseLayer(int index)
{
    for (const LayerEntry& entry : LayerEntries()) {
        if (entry.index == index && entry.enabled) {
            m_nLayer = index;
            m_pLayerName->setText(entry.name);
            return;
        }
    }
}

void CMoveObjectDlg::PopUpLayerMenu()
{
    QMenu menu(this);
    for (const LayerEntry& entry : LayerEntries()) {
        QAction* action = menu.addAction(entry.name);
        action->setData(entry.index);
        action->setEnabled(entry.enabled);
    }
    // exec returns null when the menu is dismissed, and the target then stays as it was.
    if (QAction* chosen = menu.exec(QCursor::pos()))
        ChooseLayer(chosen->data().toInt());
}

// The texts are taken back from the fields after the values are set, since ReadOffset compares
// against them to find out what the user edited.
void CMoveObjectDlg::ShowOffset(const LongPoint& p)
{
    m_pX->SetUnitValue(CNumberEdit::kLength, p.x);
    m_pY->SetUnitValue(CNumberEdit::kLength, p.y);
    m_shownX = m_pX->text();
    m_shownY = m_pY->text();
}

// Shows m_offset as the position, so it has to hold the reference position at this point.
void CMoveObjectDlg::OnAbsolute()
{
    m_nMode = 0;
    m_pXLabel->setText(LoadQString(kLabelAbsoluteX));
    m_pYLabel->setText(LoadQString(kLabelAbsoluteY));
    ShowOffset(m_offset);
    m_pApplyReverse->setEnabled(false);
}

void CMoveObjectDlg::OnRelative()
{
    m_nMode = 1;
    m_pXLabel->setText(LoadQString(kLabelRelativeX));
    m_pYLabel->setText(LoadQString(kLabelRelativeY));
    ShowOffset(LongPoint{0, 0});
    m_pApplyReverse->setEnabled(true);
}

// Replaces m_offset with the offset to move by. In absolute mode, a reference of (100, 50) and
// typed coordinates of (130, 50) give (30, 0). Since the reference is overwritten, a second call
// without MoveBy in between would subtract the offset instead.
void CMoveObjectDlg::ReadOffset()
{
    m_bCopy = m_pCopy->isChecked() ? 1 : 0;
    // A field left as shown keeps its exact value rather than the rounded
    // one its text reads back as.
    if (m_pX->text() != m_shownX)
        m_pX->OnKillFocus();
    if (m_pY->text() != m_shownY)
        m_pY->OnKillFocus();
    // Remembering the texts just read keeps the next call from reading the same text again.
    m_shownX = m_pX->text();
    m_shownY = m_pY->text();
    const LongPoint typed{m_pX->GetUnitValue(), m_pY->GetUnitValue()};
    if (m_nMode == 1) {
        m_offset = typed;
        return;
    }
    // Differences beyond the coordinate range are held at its ends.
    auto difference = [](Fixed a, Fixed b) {
        return Fixed(std::clamp<std::int64_t>(std::int64_t(a) - b, INT32_MIN, INT32_MAX));
    };
    m_offset = LongPoint{difference(typed.x, m_offset.x), difference(typed.y, m_offset.y)};
}

void CMoveObjectDlg::MoveBy(const LongPoint& offset)
{
    if (m_actions.moveSelection)
        m_actions.moveSelection(offset, m_bCopy != 0, m_nLayer);
    // The selection has moved, so its position is asked for again; the next absolute move
    // subtracts it and OnAbsolute displays it.
    LongPoint datum;
    if (m_actions.getSelectionDatum && m_actions.getSelectionDatum(datum))
        m_offset = datum;
}

void CMoveObjectDlg::OnApply()
{
    ReadOffset();
    MoveBy(m_offset);
}

void CMoveObjectDlg::OnApplyReverse()
{
    ReadOffset();
    // Negated in 64 bits, because the lowest 32-bit value has no positive counterpart: -2147483648
    // becomes 2147483648 and is held at 2147483647.
    const LongPoint reverse{Fixed(std::clamp<std::int64_t>(-std::int64_t(m_offset.x), INT32_MIN, INT32_MAX)),
                            Fixed(std::clamp<std::int64_t>(-std::int64_t(m_offset.y), INT32_MIN, INT32_MAX))};
    MoveBy(reverse);
}

void CMoveObjectDlg::accept()
{
    ReadOffset();
    QDialog::accept();
}
