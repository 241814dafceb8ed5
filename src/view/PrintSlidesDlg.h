#pragma once
// The Print Slides dialog: how the layers print as slides, each reduced to
// fit one sheet or tiled at full size, with layer 1 under every other layer
// as a master when the drawing has more than one layer.

#include <QDialog>

class QCheckBox;
class QRadioButton;

class CPrintSlidesDlg : public QDialog {
    Q_OBJECT
public:
    CPrintSlidesDlg(int layerCount, QWidget* parent = nullptr);

    // 0 reduced to fit, 1 full size.
    int GetSize() const;
    bool GetUseMaster() const;

    QRadioButton* m_pReduced;
    QRadioButton* m_pFullSize;
    QCheckBox* m_pMaster;
};
