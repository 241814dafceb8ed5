#pragma once
// Edit Dashed Line Style: edits one entry of the drawing's dash table with
// the mouse (CEditLineStyleWnd), under a ruler in inches or centimetres,
// with a tick strip at the segment ends and a sample of the line. OK writes
// the entry; Cancel leaves it; Revert goes back to it.

#include "app/EditLineStyleWnd.h"

#include <QDialog>

class CPaintedWnd;
class QLabel;
class QPushButton;
class QRadioButton;

class CEditLineStyleDlg : public QDialog {
    Q_OBJECT
public:
    CEditLineStyleDlg(DashStyle& entry, QWidget* parent = nullptr);

    void accept() override;
    void OnRevert();
    // Revert is on exactly while the working copy differs from the entry.
    void UpdateRevertButton();
    void OnUnits(int units);

    const DashWorkingCopy& GetWorkingCopy() const { return m_working; }
    CEditLineStyleWnd* GetEditor() const { return m_pEditor; }
    QPushButton* GetRevert() const { return m_pRevert; }
    CPaintedWnd* GetRuler() const { return m_pRuler; }
    CPaintedWnd* GetTicks() const { return m_pTicks; }
    CPaintedWnd* GetSample() const { return m_pSample; }
    int GetUnits() const { return m_units; }
    QRadioButton* m_pInch;
    QRadioButton* m_pCentimetre;
    QLabel* m_pWhite;
    QLabel* m_pDraw;
    QLabel* m_pBlack;

private:
    DashStyle& m_entry;
    DashWorkingCopy m_working{};
    int m_units = 0;
    CEditLineStyleWnd* m_pEditor;
    CPaintedWnd* m_pRuler;
    CPaintedWnd* m_pTicks;
    CPaintedWnd* m_pSample;
    QPushButton* m_pRevert;
};
