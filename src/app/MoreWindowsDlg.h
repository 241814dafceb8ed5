#pragma once
// Select Window: the list of the open windows of the drawing area
// (drawings, symbol libraries, report editors), topmost first, with the
// active one selected. OK or a double click activates the chosen window
// (restoring it when it was minimised).

#include <QDialog>

class QListWidget;
class QMdiArea;

class CMoreWindowsDlg : public QDialog {
    Q_OBJECT
public:
    // The windows of the drawing area (none without one), over parent.
    CMoreWindowsDlg(QMdiArea* area, QWidget* parent);

    QListWidget* GetList() const { return m_pList; }
    // Activates the window of the selected entry; nothing without one.
    void ActivateSelected();

    void accept() override;

private:
    QMdiArea* m_pArea;
    QListWidget* m_pList;
};
