#pragma once
// Select Window: the list of the open windows of the drawing area
// (drawings, symbol libraries, report editors), topmost first, with the
// active one selected. OK or a double click activates the chosen window
// (restoring it when it was minimised).

#include <QDialog>

class CMainFrame;
class QListWidget;

class CMoreWindowsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMoreWindowsDlg(CMainFrame& mainFrame);

    QListWidget* GetList() const { return m_pList; }
    // Activates the window of the selected entry; nothing without one.
    void ActivateSelected();

    void accept() override;

private:
    CMainFrame& m_mainFrame;
    QListWidget* m_pList;
};
