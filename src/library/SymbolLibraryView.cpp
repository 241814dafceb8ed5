/*
 * Shows a library as a list sorted by name, with five text fields and a preview for the selected
 * symbol, and handles copy, cut, paste, delete and rename. Each row stores its symbol's index in
 * m_symbols, because rows are sorted and the library is not; after a symbol is added or removed,
 * RefreshSymbolList must rebuild the rows. A change of row leads to OnSelectSymbol, which sets the
 * library's m_pCurrent and fills the fields and the preview. RefreshSymbolList, MoveSelection,
 * OnFind and OnRename block the list's signals while they move the row, to decide themselves
 * whether that runs.
 */
#include "library/SymbolLibraryView.h"

#include "document/ScaleTables.h"
#include "document/ShapeList.h"
#include "ids/CommandIds.h"
#include "ids/SymbolLibraryIds.h"
#include "library/SymbolClipboard.h"
#include "library/SymbolLibraryDoc.h"
#include "library/SymbolScrollView.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/CodePage.h"
#include "platform/Dib.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/Resources.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMetricResolution = 28;
const QString kPngType = QStringLiteral("image/png");

// The first of the object's five information strings, by which the list is sorted. An entry
// without an object gets an empty name and so sorts to the front.
QString ObjectName(const CSymLibEntry& entry)
{
    if (!entry.m_pObject)
        return {};
    CString f[5];
    entry.m_pObject->GetInfo(f[0], f[1], f[2], f[3], f[4]);
    return CodePage::ToQString(f[0]);
}

// The text after the line break of a command's string: its menu item.
QString MenuText(UINT command)
{
    const QString text = LoadQString(command);
    const qsizetype at = text.indexOf(QLatin1Char('\n'));
    // "Copies the symbol\nCopy" gives "Copy"; a string without a line break is used whole.
    return at < 0 ? text : text.mid(at + 1);
}

// Asks for the same formats as OnPaste. Empty text does not count, since AddTextSymbol makes no
// symbol of it. Only the formats on offer are looked at here, so a paste can still fail on the
// data itself.
bool ClipboardOffersSymbol()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    return mime->hasFormat(kShapeListMimeType) || HasClipboardImage(*mime) ||
           (mime->hasText() && !mime->text().isEmpty());
}

} // namespace

QString SymbolSystemAndScale(const CSymLibEntry& entry)
{
    const bool metric = entry.m_resolution == kMetricResolution;
    const QString system = LoadQString(metric ? kCapSymbolMetric : kCapSymbolEnglish);
    const int last = ScaleTableLast(!metric);
    // An entry's index need not lie in the table, as kCustomScale is accepted too and a new entry
    // can hold any number. One beyond the end shows the last name, a negative one the first.
    const int index = std::clamp(entry.m_scaleIndex, 0, last);
    return system + QLatin1Char(' ') + LoadQString(ScaleNameId(!metric, index));
}

CSymbolLibraryView::CSymbolLibraryView(CSymbolLibraryDoc& library, QWidget* parent)
    : QWidget(parent), m_library(library)
{
    m_pLabel = new QLabel(this);
    m_pUnscaled = new QCheckBox(LoadQString(kCapSymbolUnscaled), this);
    m_pCenter = new QPushButton(LoadQString(kCapSymbolCenter), this);
    m_pToolWindow = new QToolButton(this);
    m_pToolWindow->setIcon(style()->standardIcon(QStyle::SP_TitleBarShadeButton));
    m_pToolWindow->setToolTip(LoadQString(kCapSymbolToolWindow));
    m_pToolWindow->setAutoRaise(true);
    m_pList = new QListWidget(this);
    m_pDatum = new QPushButton(LoadQString(kCapSymbolDatum), this);
    m_pFind = new QPushButton(LoadQString(kCapSymbolFind), this);
    m_pRename = new QPushButton(LoadQString(kCapSymbolRename), this);
    for (QLineEdit*& field : m_pFields)
        field = new QLineEdit(this);
    m_pPreview = new CSymbolScrollView(library, this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_pLabel, 1);
    top->addWidget(m_pUnscaled);
    top->addWidget(m_pCenter);
    top->addWidget(m_pToolWindow);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_pDatum);
    buttons->addWidget(m_pFind);
    buttons->addWidget(m_pRename);
    buttons->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_pList, 1);
    listRow->addLayout(buttons);
    auto* fields = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        // The five captions are consecutive string ids starting at kCapSymbolName, in the order of
        // the fields.
        fields->addWidget(new QLabel(LoadQString(kCapSymbolName + UINT(i)), this), i, 0);
        fields->addWidget(m_pFields[i], i, 1);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(5, 5, 5, 5);
    column->addLayout(top);
    column->addLayout(listRow);
    column->addLayout(fields);
    column->addWidget(m_pPreview, 1);
    m_pList->setMinimumHeight(80);
    m_pPreview->setMinimumHeight(120);

    // Every control but the labels starts disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pUnscaled, m_pCenter, m_pList, m_pDatum, m_pFind, m_pRename})
        w->setEnabled(false);
    for (QLineEdit* field : m_pFields)
        field->setEnabled(false);

    // Also fires when code calls setCurrentRow, unless the list's signals are blocked.
    connect(m_pList, &QListWidget::currentRowChanged, this, [this] { OnSelectSymbol(); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnToggleDatum(); });
    connect(m_pDatum, &QPushButton::clicked, this, [this] { OnToggleDatum(); });
    connect(m_pCenter, &QPushButton::clicked, this, [this] { OnCenterDatum(); });
    connect(m_pFind, &QPushButton::clicked, this, [this] { OnFind(); });
    connect(m_pRename, &QPushButton::clicked, this, [this] { OnRename(); });
    // Only the name field matters to the buttons, as Find and Rename both need a name.
    connect(m_pFields[0], &QLineEdit::textChanged, this, [this] { UpdateNameButtons(); });
    connect(m_pToolWindow, &QToolButton::clicked, this, [this] {
        // The callback is optional; without one the button does nothing.
        if (m_onOpenToolWindow)
            m_onOpenToolWindow();
    });
    // A key press goes to the child that has the focus, so the filter sits on each of them. This
    // has to follow the creation of the last child, because findChildren finds only those that
    // exist by now.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    library.AddView(this);
}

CSymbolLibraryView::~CSymbolLibraryView()
{
    // A library that outlives the view must not go on calling it.
    if (GetDocument())
        GetDocument()->RemoveView(this);
}

void CSymbolLibraryView::OnInitialUpdate()
{
    // On a later call the rows still carry indices into the former list. Dropping the current row
    // first ends datum editing and clears the label before the rows are rebuilt.
    if (m_bInitialised)
        m_pList->setCurrentRow(-1);
    m_bInitialised = true;
    RefreshSymbolList(true);
}

void CSymbolLibraryView::OnUpdate(CView*, long hint, void*)
{
    // The preview reads the object afresh when it paints, so a repaint is enough; other hints are
    // ignored.
    if (hint == kHintSymbolPreview)
        m_pPreview->viewport()->update();
}

void CSymbolLibraryView::AddListEntry(int index, bool select)
{
    const QString name = ObjectName(*m_library.m_symbols[size_t(index)]);
    // After the names that sort before it or equal it, as a sorted list
    // box puts them, whatever the case.
    int at = 0;
    // Relies on the rows already being in order. With "Arc", "bolt" and "Nut" in the list, "Bolt"
    // passes the first two and goes in at row 2.
    while (at < m_pList->count() && QString::compare(m_pList->item(at)->text(), name, Qt::CaseInsensitive) <= 0)
        ++at;
    auto* item = new QListWidgetItem(name);
    // The link back to the library: the row says nothing about the position in m_symbols.
    item->setData(Qt::UserRole, index);
    m_pList->insertItem(at, item);
    if (select)
        m_pList->setCurrentRow(at);
}

void CSymbolLibraryView::RefreshSymbolList(bool selectCurrent)
{
    // The row above the current one, read before the list is cleared. After row 4 of 5 is deleted,
    // row 3 is selected, the last of the remaining four; after row 0 it is row 0 again.
    const int remembered = std::max(m_pList->currentRow() - 1, 0);
    {
        // Without this, clearing and refilling would run OnSelectSymbol part-way, and that could
        // overwrite m_pCurrent before the loop below looks for it.
        const QSignalBlocker quiet(m_pList);
        m_pList->clear();
        for (size_t i = 0; i < m_library.m_symbols.size(); ++i)
            AddListEntry(int(i), false);
        const bool any = !m_library.m_symbols.empty();
        if (any) {
            int row = selectCurrent ? 0 : std::min(remembered, m_pList->count() - 1);
            // Looks for m_pCurrent by pointer, since sorting can put a newly pasted symbol in any
            // row. If it is not found, row 0 stays chosen.
            if (selectCurrent && m_library.m_pCurrent) {
                for (int i = 0; i < m_pList->count(); ++i) {
                    const int index = m_pList->item(i)->data(Qt::UserRole).toInt();
                    if (m_library.m_symbols[size_t(index)] == m_library.m_pCurrent)
                        row = i;
                }
            }
            m_pList->setCurrentRow(row);
        } else {
            LeaveDatumEditing();
            m_pPreview->ShowSymbol(nullptr);
            for (QLineEdit* field : m_pFields)
                field->clear();
        }
    }
    // Called once by hand, now that rows and indices match the library again.
    OnSelectSymbol();
    const bool any = !m_library.m_symbols.empty();
    m_pDatum->setEnabled(any);
    m_pList->setEnabled(any);
    for (QLineEdit* field : m_pFields)
        field->setEnabled(any);
    UpdateNameButtons();
    FocusName();
}

// Goes from the current row over its stored index to the entry. The range check covers the time
// when symbols have been removed but the rows not yet rebuilt.
CSymLibEntry* CSymbolLibraryView::GetSelectedSymbol() const
{
    const QListWidgetItem* item = m_pList->currentItem();
    if (!item || m_pList->currentRow() < 0)
        return nullptr;
    const int index = item->data(Qt::UserRole).toInt();
    if (index < 0 || size_t(index) >= m_library.m_symbols.size())
        return nullptr;
    return m_library.m_symbols[size_t(index)];
}

void CSymbolLibraryView::OnSelectSymbol()
{
    // Comes first, so that editing ends on the symbol it was begun on and does not carry over to
    // the next one.
    LeaveDatumEditing();
    CSymLibEntry* entry = GetSelectedSymbol();
    // Only the label and the check box are reset here; m_pCurrent and the fields keep what they
    // had.
    if (!entry) {
        m_pLabel->clear();
        m_pUnscaled->setEnabled(false);
        return;
    }
    // Remembered in the library, so a later RefreshSymbolList(true) comes back to this symbol.
    m_library.m_pCurrent = entry;
    CString f[5];
    if (entry->m_pObject)
        entry->m_pObject->GetInfo(f[0], f[1], f[2], f[3], f[4]);
    for (int i = 0; i < 5; ++i) {
        // Keeps the name field from running UpdateNameButtons for each text set; it is called once
        // after the loop.
        const QSignalBlocker quiet(m_pFields[i]);
        m_pFields[i]->setText(CodePage::ToQString(f[i]));
    }
    UpdateNameButtons();
    m_pPreview->ShowSymbol(entry->m_pObject);
    m_pLabel->setText(SymbolSystemAndScale(*entry));
    m_pUnscaled->setEnabled(true);
    FocusName();
}

void CSymbolLibraryView::MoveSelection(int step)
{
    const int count = m_pList->count();
    if (count == 0)
        return;
    // Wraps round at both ends: with 5 rows, down from row 4 goes to 0 and up from row 0 goes to
    // 4. With no current row, up starts at the last row and down at the first.
    const int row = m_pList->currentRow();
    int next;
    if (step < 0)
        next = row <= 0 ? count - 1 : row - 1;
    else
        next = row < 0 || row >= count - 1 ? 0 : row + 1;
    const QSignalBlocker quiet(m_pList);
    m_pList->setCurrentRow(next);
    OnSelectSymbol();
}

void CSymbolLibraryView::OnFind()
{
    const QString text = m_pFields[0]->text();
    if (text.isEmpty())
        return;
    // Takes the first name that begins with the text, searching from the top each time, so "bo"
    // finds "Bolt" but not "Carbon". Without a match the row stays.
    for (int i = 0; i < m_pList->count(); ++i) {
        if (m_pList->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            const QSignalBlocker quiet(m_pList);
            m_pList->setCurrentRow(i);
            break;
        }
    }
    // Reloads the fields in either case, so the typed text gives way to the selected symbol's
    // name.
    OnSelectSymbol();
}

void CSymbolLibraryView::OnRename()
{
    CSymLibEntry* entry = GetSelectedSymbol();
    if (!entry || !entry->m_pObject)
        return;
    CString f[5];
    // All five fields are written back, not just the name, in the code page form in which the
    // object keeps its strings.
    for (int i = 0; i < 5; ++i)
        f[i] = CString(CodePage::FromQString(m_pFields[i]->text()));
    entry->m_pObject->SetInfo(f[0], f[1], f[2], f[3], f[4]);
    m_library.SetModifiedFlag(true);
    // Read before the row is taken out, because the new row needs the same index; the symbol
    // itself does not move in the library.
    const int index = m_pList->currentItem()->data(Qt::UserRole).toInt();
    // Taking out the current row makes another one current. Its signal would load that symbol into
    // the fields and make it m_pCurrent, although the renamed one stays selected.
    const QSignalBlocker quiet(m_pList);
    m_pList->setUpdatesEnabled(false);
    // takeItem gives the item to the caller, who has to delete it.
    delete m_pList->takeItem(m_pList->currentRow());
    AddListEntry(index, true);
    m_pList->setUpdatesEnabled(true);
}

void CSymbolLibraryView::OnToggleDatum()
{
    if (m_library.m_symbols.empty() || !GetSelectedSymbol())
        return;
    // True means that the datum is not being edited. Button text, Center button and preview all
    // follow this flag, so they change together here and in LeaveDatumEditing.
    m_bDatumNormal = !m_bDatumNormal;
    m_pDatum->setText(LoadQString(m_bDatumNormal ? kCapSymbolDatum : kCapSymbolDone));
    m_pCenter->setEnabled(!m_bDatumNormal);
    m_pPreview->SetDatumEditing(!m_bDatumNormal);
}

void CSymbolLibraryView::LeaveDatumEditing()
{
    // Makes repeated calls harmless, as a delete comes through here several times.
    if (m_bDatumNormal)
        return;
    m_bDatumNormal = true;
    m_pDatum->setText(LoadQString(kCapSymbolDatum));
    m_pCenter->setEnabled(false);
    m_pPreview->SetDatumEditing(false);
}

void CSymbolLibraryView::OnCenterDatum()
{
    // Works on the object the preview shows and leaves datum editing switched on.
    CVQShape* object = m_pPreview->GetShownObject();
    if (!object)
        return;
    object->SetDatumCode(CVQShape::kDatumCenter);
    m_library.SetModifiedFlag(true);
    m_pPreview->viewport()->update();
}

void CSymbolLibraryView::FocusName()
{
    m_pFields[0]->setFocus();
    m_pFields[0]->selectAll();
}

void CSymbolLibraryView::UpdateNameButtons()
{
    // Rename needs a name and a selected symbol; Find needs only a name and some row to search.
    const bool named = !m_pFields[0]->text().isEmpty();
    m_pRename->setEnabled(named && GetSelectedSymbol() != nullptr);
    m_pFind->setEnabled(named && m_pList->count() > 0);
}

// ---- the clipboard

bool CSymbolLibraryView::CopySelectedSymbol()
{
    CSymLibEntry* entry = GetSelectedSymbol();
    if (!entry || !entry->m_pObject)
        return false;
    auto* mime = new QMimeData;
    mime->setData(kShapeListMimeType, WriteSymbolShapeList(m_library, *entry));
    const QImage picture = RenderSymbolPicture(m_library, *entry->m_pObject);
    // The picture is an extra for other programs: if the object is too large or the PNG cannot be
    // written, the shape list is still copied and the result is still true.
    if (!picture.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (picture.save(&buffer, "PNG"))
            mime->setData(kPngType, png);
    }
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

void CSymbolLibraryView::DeleteSelectedSymbol()
{
    CSymLibEntry* entry = GetSelectedSymbol();
    if (!entry)
        return;
    LeaveDatumEditing();
    // The preview has to let go of the object before the entry, and the object with it, is
    // deleted.
    m_pPreview->ShowSymbol(nullptr);
    auto& symbols = m_library.m_symbols;
    // The search cannot fail, since GetSelectedSymbol took the entry from this same list.
    symbols.erase(std::find(symbols.begin(), symbols.end(), entry));
    if (m_library.m_pCurrent == entry)
        m_library.m_pCurrent = nullptr;
    delete entry;
    m_library.SetModifiedFlag(true);
    // The indices behind the deleted entry have all moved down by one, so the rows are rebuilt;
    // false selects the neighbouring row instead of m_pCurrent.
    RefreshSymbolList(false);
}

void CSymbolLibraryView::OnPaste()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return;
    CSymLibEntry* added = nullptr;
    // The first format present decides, from the richest to the plainest. If it yields nothing,
    // the others are not tried.
    if (mime->hasFormat(kShapeListMimeType)) {
        try {
            // A refused list throws before the library is touched, so the handler has nothing to
            // undo. Null means that no object could be kept, and the paste ends without a message.
            added = PasteSymbolShapeList(m_library, mime->data(kShapeListMimeType));
        } catch (const CException&) {
            AfxMessageBox(kStrSymbolsNotPasted, MB_OK | MB_ICONERROR);
            return;
        }
    } else if (HasClipboardImage(*mime)) {
        Dib picture;
        ClipboardImageProblem problem = ClipboardImageProblem::None;
        if (ReadClipboardImage(*mime, picture, &problem))
            added = AddPictureSymbol(m_library, std::move(picture));
        // Covers both a picture that could not be read and one without a pixel.
        if (!added) {
            AfxMessageBox(kStrSymbolsNotPasted, MB_OK | MB_ICONERROR);
            return;
        }
    } else if (mime->hasText()) {
        added = AddTextSymbol(m_library, mime->text());
    }
    if (!added)
        return;
    m_library.SetModifiedFlag(true);
    // The new symbol is already m_pCurrent, so true selects it wherever its name sorts.
    RefreshSymbolList(true);
}

void CSymbolLibraryView::OnCopy()
{
    CopySelectedSymbol();
}

void CSymbolLibraryView::OnCut()
{
    // Deletes only after a successful copy, so a symbol never disappears without being on the
    // clipboard.
    if (CopySelectedSymbol())
        DeleteSelectedSymbol();
}

void CSymbolLibraryView::OnUpdatePaste(CCmdUI* ui)
{
    ui->Enable(ClipboardOffersSymbol());
}

void CSymbolLibraryView::OnUpdateNeedsSelection(CCmdUI* ui)
{
    ui->Enable(GetSelectedSymbol() != nullptr);
}

const CCommandMap& CSymbolLibraryView::CommandMap()
{
    using V = CSymbolLibraryView;
    static const CCommandMap map = CCommandMap()
                                       .Command(kCmdEditPaste, &V::OnPaste)
                                       .Update(kCmdEditPaste, &V::OnUpdatePaste)
                                       .Command(kCmdEditCopy, &V::OnCopy)
                                       .Update(kCmdEditCopy, &V::OnUpdateNeedsSelection)
                                       .Command(kCmdEditCut, &V::OnCut)
                                       .Update(kCmdEditCut, &V::OnUpdateNeedsSelection)
                                       .Command(kCmdEditClear, &V::DeleteSelectedSymbol)
                                       .Update(kCmdEditClear, &V::OnUpdateNeedsSelection);
    return map;
}

bool CSymbolLibraryView::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down step through the symbols wherever the focus is, even in a text field; returning
    // true keeps the child from handling the key as well. With an empty list the keys pass through
    // as usual.
    if (event->type() == QEvent::KeyPress && m_pList->count() > 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            MoveSelection(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CSymbolLibraryView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::vector<PopupMenuItem> items{{kCmdEditCut, MenuText(kCmdEditCut)},
                                           {kCmdEditCopy, MenuText(kCmdEditCopy)},
                                           {kCmdEditPaste, MenuText(kCmdEditPaste)}};
    const UINT chosen = TrackPopupMenu(items, event->globalPos(), PopupAlign::Center, this);
    switch (chosen) {
    case kCmdEditCut:
        // The menu lists its commands without regard to the selection or the clipboard, so the
        // conditions are tested here. Copy needs no test, as CopySelectedSymbol does nothing
        // without a symbol.
        if (GetSelectedSymbol())
            OnCut();
        break;
    case kCmdEditCopy:
        OnCopy();
        break;
    case kCmdEditPaste:
        if (ClipboardOffersSymbol())
            OnPaste();
        break;
    default:
        break;
    }
}
