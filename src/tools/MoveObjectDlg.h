#pragma once
// The Move Object dialog: moves the selection to typed coordinates
// (absolute) or by typed offsets (relative), optionally as a copy and onto
// another layer of the same scale; Apply and Apply Reverse move at once and
// keep the dialog open, Apply & Close reads the offset for the view to
// apply after the dialog, Done closes without a further move.

#include "kernel/FixedMath.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class CNumberEdit;
class CSolvaneDoc;

class CMoveObjectDlg : public QDialog {
public:
    // What the dialog needs of the view: the selection's reference position
    // (false when there is none) and the move itself (offset, copy flag,
    // target layer).
    struct Actions {
        std::function<bool(LongPoint& datum)> getSelectionDatum;
        std::function<void(const LongPoint& offset, bool copy, int layer)> moveSelection;
    };

    // The reference position starts in m_offset; the caller sets it before
    // showing the dialog.
    CMoveObjectDlg(CSolvaneDoc* doc, const LongPoint& reference, Actions actions, QWidget* parent = nullptr);

    // The typed X and Y as an offset: as they stand in relative mode, less
    // the reference position in absolute mode.
    void ReadOffset();
    void OnAbsolute();
    void OnRelative();
    void OnApply();
    void OnApplyReverse();
    // The layer menu's entries: index, name, enabled (same scale as the
    // active layer); hidden layers have none.
    struct LayerEntry {
        int index;
        QString name;
        bool enabled;
    };
    std::vector<LayerEntry> LayerEntries() const;
    // A layer chosen in the menu becomes the target.
    void ChooseLayer(int index);
    void accept() override;

    CNumberEdit* XEdit() const { return m_pX; }
    CNumberEdit* YEdit() const { return m_pY; }
    QLabel* XLabel() const { return m_pXLabel; }
    QLabel* YLabel() const { return m_pYLabel; }
    QPushButton* LayerName() const { return m_pLayerName; }
    QCheckBox* CopyBox() const { return m_pCopy; }
    QRadioButton* ModeButton(int mode) const { return m_pModes[mode]; }
    QPushButton* ApplyButton() const { return m_pApply; }
    QPushButton* ApplyReverseButton() const { return m_pApplyReverse; }

    int m_nLayer = 0;
    LongPoint m_offset{0, 0};
    int m_bCopy = 0;
    int m_nMode = 0;

private:
    void ShowOffset(const LongPoint& p);
    void PopUpLayerMenu();
    void MoveBy(const LongPoint& offset);

    CSolvaneDoc* m_pDoc;
    Actions m_actions;
    QPushButton* m_pLayerName;
    CNumberEdit* m_pX;
    CNumberEdit* m_pY;
    QLabel* m_pXLabel;
    QLabel* m_pYLabel;
    QCheckBox* m_pCopy;
    QRadioButton* m_pModes[2];
    QPushButton* m_pApply;
    QPushButton* m_pApplyReverse;
    // The texts last shown or read, so that an untouched field is not read
    // back from its rounded text.
    QString m_shownX;
    QString m_shownY;
};
