/*
 * Offers a library's symbols in a sorted drop-down list and hands the chosen one to a drawing view
 * for placing. OnInitialUpdate fills the list, storing with each name the symbol's index in
 * m_symbols, because the sorted rows don't follow the library's order. GetSelectedSymbol turns the
 * row back into an entry through that index. OnSelectSymbol makes the entry the library's current
 * one, state that lives in the document and not in this form. OnUpdate does nothing, so the list
 * changes only when OnInitialUpdate runs again.
 */
#include "library/SymbolToolView.h"

#include "ids/SymbolLibraryIds.h"
#include "library/SymbolClipboard.h"
#include "library/SymbolLibraryDoc.h"
#include "library/SymbolLibraryView.h"
#include "model/VQShape.h"
#include "platform/CodePage.h"
#include "platform/Resources.h"
#include "view/ClipboardOperations.h"
#include "view/SolvaneView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

CSymbolToolView::CSymbolToolView(CSymbolLibraryDoc& library, QWidget* parent) : QWidget(parent), m_library(library)
{
    m_pCombo = new QComboBox(this);
    m_pPlace = new QPushButton(LoadQString(kCapSymbolPlace), this);
    m_pUnscaled = new QCheckBox(LoadQString(kCapSymbolUnscaled), this);
    m_pLibraryWindow = new QToolButton(this);
    m_pLibraryWindow->setIcon(style()->standardIcon(QStyle::SP_TitleBarUnshadeButton));
    m_pLibraryWindow->setToolTip(LoadQString(kCapSymbolLibraryWindow));
    m_pLibraryWindow->setAutoRaise(true);
    m_pLabel = new QLabel(this);
    m_pUnscaled->setEnabled(false);
    m_pPlace->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->addWidget(m_pCombo, 0, 0, 1, 2);
    grid->addWidget(m_pLibraryWindow, 0, 3);
    grid->addWidget(m_pLabel, 1, 0);
    grid->addWidget(m_pUnscaled, 1, 1);
    grid->addWidget(m_pPlace, 1, 2, 1, 2);
    grid->setColumnStretch(0, 1);

    connect(m_pCombo, &QComboBox::currentIndexChanged, this, [this] { OnSelectSymbol(); });
    connect(m_pPlace, &QPushButton::clicked, this, [this] { OnPlace(); });
    connect(m_pLibraryWindow, &QToolButton::clicked, this, [this] {
        if (m_onOpenLibraryWindow)
            m_onOpenLibraryWindow();
    });
    library.AddView(this);
}

CSymbolToolView::~CSymbolToolView()
{
    // The form leaves the document's views only while it still has a document.
    if (GetDocument())
        GetDocument()->RemoveView(this);
}

void CSymbolToolView::OnInitialUpdate()
{
    {
        // Clearing and inserting change the current row. Unblocked, those signals would run
        // OnSelectSymbol and overwrite m_pCurrent before the loop below looks for it.
        const QSignalBlocker quiet(m_pCombo);
        m_pCombo->clear();
        int current = 0;
        for (size_t i = 0; i < m_library.m_symbols.size(); ++i) {
            const CSymLibEntry* entry = m_library.m_symbols[i];
            CString f[5];
            if (entry->m_pObject)
                entry->m_pObject->GetInfo(f[0], f[1], f[2], f[3], f[4]);
            const QString name = CodePage::ToQString(f[0]);
            int at = 0;
            // Goes past equal names too, so that duplicates keep the library's order: "bolt",
            // "Axle", "Bolt" are listed as Axle, bolt, Bolt with the indexes 1, 0, 2. An entry
            // without an object has an empty name and comes first.
            while (at < m_pCombo->count() && QString::compare(m_pCombo->itemText(at), name, Qt::CaseInsensitive) <= 0)
                ++at;
            m_pCombo->insertItem(at, name, int(i));
        }
        for (int i = 0; i < m_pCombo->count(); ++i) {
            if (m_library.m_symbols[size_t(m_pCombo->itemData(i).toInt())] == m_library.m_pCurrent)
                current = i;
        }
        // The first row is chosen when the library's current symbol isn't found, and none when the
        // list is empty.
        m_pCombo->setCurrentIndex(m_pCombo->count() > 0 ? current : -1);
    }
    // Called by hand because the signal was blocked; this also sets m_pCurrent when it matched no
    // symbol.
    OnSelectSymbol();
    m_pPlace->setEnabled(!m_library.m_symbols.empty());
}

void CSymbolToolView::OnUpdate(CView*, long, void*) {}

CSymLibEntry* CSymbolToolView::GetSelectedSymbol() const
{
    const int row = m_pCombo->currentIndex();
    if (row < 0)
        return nullptr;
    const int index = m_pCombo->itemData(row).toInt();
    // The index dates from the last filling, and the library may have fewer symbols by now.
    if (index < 0 || size_t(index) >= m_library.m_symbols.size())
        return nullptr;
    return m_library.m_symbols[size_t(index)];
}

void CSymbolToolView::OnSelectSymbol()
{
    CSymLibEntry* entry = GetSelectedSymbol();
    // With nothing selected, the library keeps its current symbol as it was.
    if (!entry) {
        m_pLabel->clear();
        m_pUnscaled->setEnabled(false);
        return;
    }
    m_library.m_pCurrent = entry;
    m_pLabel->setText(SymbolSystemAndScale(*entry));
    m_pUnscaled->setEnabled(true);
}

bool CSymbolToolView::OnPlace()
{
    // The callback may be unset or find no view; either way nothing is placed.
    CSolvaneView* view = m_activeDrawingView ? m_activeDrawingView() : nullptr;
    CSymLibEntry* entry = GetSelectedSymbol();
    if (!view || !entry || !entry->m_pObject)
        return false;
    // The fills' gradients go along with the symbol, as a copy takes them.
    view->Clipboard().BeginPlaceSymbol(WriteSymbolShapeList(m_library, *entry), m_pUnscaled->isChecked());
    return true;
}
