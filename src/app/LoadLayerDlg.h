#pragma once
// The chooser of File > Load Layer: the layers of a drawing read from a
// file; "Load" is on while a row is chosen.

#include <QDialog>

class CSolvaneDoc;
class QListWidget;
class QPushButton;

class CLoadLayerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLoadLayerDlg(const CSolvaneDoc& source, QWidget* parent = nullptr);

    // The row chosen, -1 for none.
    int GetChosenRow() const;
    QListWidget* GetList() const { return m_pList; }
    QPushButton* GetLoad() const { return m_pLoad; }

private:
    QListWidget* m_pList;
    QPushButton* m_pLoad;
};
