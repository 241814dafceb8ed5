#pragma once
// The compact form of a symbol library: a drop-down list of its symbols and
// Place, which hands the chosen symbol to the active drawing window's
// place-symbol tool (with its drawing size kept when Unscaled is checked).
// A symbol travels in the shape-list form with the gradients its fills
// use, so that it is drawn the same in the drawing.

#include "platform/View.h"

#include <QWidget>

#include <functional>

class CSolvaneView;
class CSymLibEntry;
class CSymbolLibraryDoc;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

class CSymbolToolView : public QWidget, public CView {
    Q_OBJECT
public:
    explicit CSymbolToolView(CSymbolLibraryDoc& library, QWidget* parent = nullptr);
    ~CSymbolToolView() override;

    CSymbolLibraryDoc& GetLibrary() const { return m_library; }

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, long hint, void* object) override;

    void OnSelectSymbol();
    CSymLibEntry* GetSelectedSymbol() const;
    // False when there is no drawing window to place into or no symbol.
    bool OnPlace();

    QComboBox* GetCombo() const { return m_pCombo; }
    QPushButton* GetPlaceButton() const { return m_pPlace; }
    QCheckBox* GetUnscaled() const { return m_pUnscaled; }
    QLabel* GetLabel() const { return m_pLabel; }
    QToolButton* GetLibraryWindowButton() const { return m_pLibraryWindow; }

    // The drawing view Place puts the symbol into: the main window's active
    // one. Set by the window around the form.
    std::function<CSolvaneView*()> m_activeDrawingView;
    // What the button back to the library window does.
    std::function<void()> m_onOpenLibraryWindow;

private:
    CSymbolLibraryDoc& m_library;
    QComboBox* m_pCombo;
    QPushButton* m_pPlace;
    QCheckBox* m_pUnscaled;
    QToolButton* m_pLibraryWindow;
    QLabel* m_pLabel;
};
