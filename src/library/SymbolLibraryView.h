#pragma once
// The form of a symbol library's window: the symbols' names in alphabetical
// order, the selected symbol's name and fields 2 to 5, its system and scale,
// its preview, and the buttons that find, rename and edit the datum of a
// symbol. Cut, Copy, Paste and Clear move symbols to and from the clipboard
// in the drawings' shape-list form, so that a symbol copied here pastes
// into a drawing and objects copied from a drawing paste here as a symbol;
// a picture or a text of another program pastes as a new symbol too.
// Up and Down move through the list, round from one end to the other,
// wherever the focus is in the form.

#include "platform/CmdTarget.h"
#include "platform/View.h"

#include <QWidget>

#include <functional>

class CSymLibEntry;
class CSymbolLibraryDoc;
class CSymbolScrollView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class CSymbolLibraryView : public QWidget, public CView, public CCmdTarget {
    Q_OBJECT
public:
    explicit CSymbolLibraryView(CSymbolLibraryDoc& library, QWidget* parent = nullptr);
    ~CSymbolLibraryView() override;

    CSymbolLibraryDoc& GetLibrary() const { return m_library; }

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, long hint, void* object) override;

    // Fills the list again; with selectCurrent the library's current symbol
    // is selected (the first when there is none), else the entry before the
    // one that was selected.
    void RefreshSymbolList(bool selectCurrent);
    // Shows the selected symbol and makes it the library's current one.
    void OnSelectSymbol();
    // The selected symbol; null when none is selected.
    CSymLibEntry* GetSelectedSymbol() const;
    // Up (-1) or Down (+1), round from one end to the other.
    void MoveSelection(int step);
    void OnFind();
    void OnRename();
    void OnToggleDatum();
    void OnCenterDatum();

    // The clipboard.
    bool CopySelectedSymbol();
    void DeleteSelectedSymbol();
    void OnPaste();
    void OnCopy();
    void OnCut();
    void OnUpdatePaste(CCmdUI* ui);
    void OnUpdateNeedsSelection(CCmdUI* ui);

    // The controls, for the window around the form and for tests.
    QListWidget* GetList() const { return m_pList; }
    QLineEdit* GetField(int index) const { return m_pFields[index]; }
    QLabel* GetLabel() const { return m_pLabel; }
    QCheckBox* GetUnscaled() const { return m_pUnscaled; }
    QPushButton* GetDatumButton() const { return m_pDatum; }
    QPushButton* GetCenterButton() const { return m_pCenter; }
    QPushButton* GetFindButton() const { return m_pFind; }
    QPushButton* GetRenameButton() const { return m_pRename; }
    QToolButton* GetToolWindowButton() const { return m_pToolWindow; }
    CSymbolScrollView* GetPreview() const { return m_pPreview; }
    bool IsEditingDatum() const { return !m_bDatumNormal; }

    // What the tool-window button does: set by the window around the form.
    std::function<void()> m_onOpenToolWindow;

    static const CCommandMap& CommandMap();

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void AddListEntry(int index, bool select);
    void LeaveDatumEditing();
    void FocusName();
    void UpdateNameButtons();

    CSymbolLibraryDoc& m_library;
    QLabel* m_pLabel;
    QCheckBox* m_pUnscaled;
    QPushButton* m_pCenter;
    QToolButton* m_pToolWindow;
    QListWidget* m_pList;
    QPushButton* m_pDatum;
    QPushButton* m_pFind;
    QPushButton* m_pRename;
    QLineEdit* m_pFields[5];
    CSymbolScrollView* m_pPreview;
    bool m_bDatumNormal = true;
    bool m_bInitialised = false;
};

// "%s %s" of the symbol's system and its scale's name.
QString SymbolSystemAndScale(const CSymLibEntry& entry);
