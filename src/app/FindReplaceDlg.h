#pragma once
// CFindReplaceDlg: the modeless Find/Replace window of the main frame. It
// finds the objects whose checked information fields equal the Find texts
// (on the active layer, or on every layer), steps through them with Find
// Next (activating each one's layer, centring and selecting it), and
// replaces their data, or the object itself by a copy of the replace source
// (the first object whose five fields equal the Replace texts), one undo
// step per Replace or Replace All. Use Mouse fills the Find or Replace
// texts from an object clicked in the drawing.
//
// While the window is active it is bound to the main frame's active drawing
// window: activation binds it and searches again, deactivation drops the
// binding, and every command does nothing while unbound. The found objects
// are therefore never kept across a change made elsewhere.

#include "view/ShapeSelectedNotify.h"

#include "platform/CString.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <unordered_set>
#include <vector>

class CSolvaneDoc;
class CSolvaneView;
class CVQShape;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The objects whose checked fields equal their texts: the active layer, or
// every layer from the first, each walked once from its last object to its
// first, locked objects left out. Nothing when the checked texts are all
// empty. Each object comes with its layer's index.
struct FoundObject {
    CVQShape* shape;
    int layer;
};
std::vector<FoundObject> FindByFields(const CSolvaneDoc& doc, bool allLayers, const std::array<bool, 5>& use,
                                      const std::array<CString, 5>& texts);

class CFindReplaceDlg : public QDialog, public IShapeSelectedNotify {
    Q_OBJECT
public:
    enum Mode { kObjectAndData = 0, kObjectOnly = 1, kDataOnly = 2 };

    // activeView gives the main frame's active drawing window, or null.
    explicit CFindReplaceDlg(std::function<CSolvaneView*()> activeView, QWidget* parent = nullptr);
    ~CFindReplaceDlg() override;

    // Activation and deactivation of the window (also called by tests).
    void Bind();
    void Unbind();
    CSolvaneView* BoundView() const { return m_pView; }

    // The buttons.
    void OnFindNext();
    void OnReplace();
    void OnReplaceAll();
    void OnUndo();
    // Use Mouse for the find fields (replace false) or the replace fields.
    void OnUseMouse(bool replace);
    void OnShapeSelected(CVQShape* shape) override;
    void ToggleCollapsed();

    // The controls, for tests and for the keyboard.
    QCheckBox* UseBox(int field) const { return m_use[size_t(field)]; }
    QLineEdit* FindEdit(int field) const { return m_find[size_t(field)]; }
    QLineEdit* ReplaceEdit(int field) const { return m_replace[size_t(field)]; }
    QComboBox* ModeBox() const { return m_pMode; }
    QCheckBox* AllLayersBox() const { return m_pAllLayers; }
    QPushButton* FindNextButton() const { return m_pFindNext; }
    QPushButton* ReplaceButton() const { return m_pReplace; }
    QPushButton* ReplaceAllButton() const { return m_pReplaceAll; }
    QPushButton* UndoButton() const { return m_pUndo; }
    QLabel* StatusText() const { return m_pStatus; }

    const std::vector<FoundObject>& Found() const { return m_found; }
    CVQShape* ReplaceSource() const { return m_pSource; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Search();
    void LookUpReplaceSource();
    void UpdateStatus();
    void ReplaceCurrent();
    void FillFromView();
    // The fields' texts in the system code page, and for each the typed
    // characters the code page cannot hold (no stored field holds them: such
    // a text matches nothing, and is never written into a field).
    struct FieldTexts {
        std::array<CString, 5> texts;
        std::array<QString, 5> notHeld;
    };
    FieldTexts Texts(const std::array<QLineEdit*, 5>& edits) const;
    bool ReplacementHeld() const;

    std::function<CSolvaneView*()> m_activeView;
    QPointer<QWidget> m_pViewWindow;
    CSolvaneView* m_pView = nullptr;
    CVQShape* m_pSource = nullptr;
    std::vector<FoundObject> m_found;
    // Typed characters of the checked Find texts and of the Replace texts
    // that no field can hold.
    QString m_findNotHeld;
    QString m_replaceNotHeld;
    // Found objects a replacement took away (the object, its area label).
    std::unordered_set<const CVQShape*> m_gone;
    int m_current = -1;
    int m_mouseTarget = 0;  // 0 the find fields, 1 the replace fields
    bool m_bCollapsed = false;
    bool m_bPicking = false;

    std::array<QLabel*, 5> m_labels{};
    std::array<QCheckBox*, 5> m_use{};
    std::array<QLineEdit*, 5> m_find{};
    std::array<QLineEdit*, 5> m_replace{};
    QComboBox* m_pMode;
    QCheckBox* m_pAllLayers;
    QPushButton* m_pFindNext;
    QPushButton* m_pReplace;
    QPushButton* m_pReplaceAll;
    QPushButton* m_pUndo;
    QLabel* m_pStatus;
    QToolButton* m_pCollapse;
    QWidget* m_pCriteria;
};
