#pragma once
// Layer Setup: the modeless dialog of Layout > Layer Setup. It lists the
// active drawing's layers (a dot marks the active one, a check each other
// visible one) and makes a layer active, adds, renames, deletes, merges
// and reorders layers, hides or grays the selected ones and changes a
// layer's scale, rescaling its objects. It follows the active drawing at
// each activation and idle pass; without a drawing every control is off.

#include "platform/Win32.h"

#include <QDialog>

#include <functional>

class CSolvaneDoc;
class QCheckBox;
class QImage;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The mark beside a layer's name, 9 x 8 pixels with soft edges on a clear
// ground: a dot for the active layer, a check for another visible one.
QImage LayerSetupMark(bool active);

class CLayerSetupDlg : public QDialog {
    Q_OBJECT
public:
    CLayerSetupDlg(std::function<CSolvaneDoc*()> activeDrawing, std::function<bool(CSolvaneDoc*)> isOpen,
                   QWidget* parent = nullptr);

    void Refresh();
    void RefreshUnlessActive();
    void FillList(bool quick);
    void UpdateControls();
    CSolvaneDoc* GetDrawing() const { return m_pDrawing; }

    // The buttons' commands. Arrange takes the menu's choice: 0 Bring To
    // Front, 1 Send To Back, 2 Move Forward, 3 Move Back (-1 none).
    void OnEditLayer();
    void OnAdd();
    void OnRename();
    void OnHidden();
    void OnGrayed();
    void OnScale(int item);
    void OnArrange(int choice);
    void OnMerge();
    void OnDelete();
    // Up (-1) or Down (+1) moves the selection round the list.
    void MoveCaret(int step);

    QListWidget* GetList() const { return m_pList; }
    QLineEdit* GetNameEdit() const { return m_pName; }
    QCheckBox* GetHidden() const { return m_pHidden; }
    QCheckBox* GetGrayed() const { return m_pGrayed; }
    QComboBox* GetScale() const { return m_pScale; }
    QPushButton* GetButton(int id) const;

    // The control ids of the template, for GetButton.
    enum { kEditLayer = 1103, kRename = 1104, kAdd = 1105, kArrange = 1108, kMerge = 1109, kDelete = 1110 };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SetControlsEnabled(bool on);
    void SelectOnly(int row);
    std::vector<int> SelectedRows() const;
    int CaretRow() const;

    std::function<CSolvaneDoc*()> m_activeDrawing;
    std::function<bool(CSolvaneDoc*)> m_isOpen;
    CSolvaneDoc* m_pDrawing = nullptr;
    bool m_bMessageBoxUp = false;
    bool m_bControlsEnabled = false;
    int m_scaleNamesSystem = -1;
    bool m_bFilling = false;
    // The boxes' states as last set: 0, 1 or 2 (mixed).
    int m_hiddenState = 0;
    int m_grayedState = 0;

    QListWidget* m_pList;
    QLineEdit* m_pName;
    QCheckBox* m_pHidden;
    QCheckBox* m_pGrayed;
    QComboBox* m_pScale;
    QPushButton* m_pEditLayer;
    QPushButton* m_pRename;
    QPushButton* m_pAdd;
    QPushButton* m_pArrange;
    QPushButton* m_pMerge;
    QPushButton* m_pDelete;
};
