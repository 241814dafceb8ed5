#pragma once
// Position Document: where the drawing's top-left corner shall lie, typed
// in inches or centimetres; gives back the offset by which every object is
// then moved.

#include <cstdint>

#include <QDialog>

class CNumberEdit;
class CSolvaneDoc;
class QLabel;

class CPositionDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPositionDlg(CSolvaneDoc& doc, QWidget* parent = nullptr);

    // Ends the dialog, then works out the offset from the typed values.
    void accept() override;

    CNumberEdit* m_pLeft;
    CNumberEdit* m_pTop;
    QLabel* m_pLeftUnit;
    QLabel* m_pTopUnit;
    // 16.16 drawing units.
    std::int32_t m_offsetX = 0;
    std::int32_t m_offsetY = 0;

private:
    CSolvaneDoc& m_doc;
    int m_unitsPerUnit;
};
