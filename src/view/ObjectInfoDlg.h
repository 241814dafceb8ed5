#pragma once
// CObjectInfoDlg: Edit Object Info, the five information fields of the
// selected objects under the drawing's field names. With one unlocked
// object selected its fields are shown and OK sets all five, empty ones
// too; with several the fields start empty and OK sets on each only the
// fields typed, keeping each object's own where nothing was typed.
// Dimension texts keep their fields: they show the measure, not data.
// The fields hold the system code page: OK with a character typed that it
// cannot hold says which and leaves the dialog open, and nothing is set
// while one is there.

#include "platform/CString.h"

#include <QDialog>

#include <array>
#include <vector>

class CSolvaneDoc;
class CVQShape;
class QLineEdit;

class CObjectInfoDlg : public QDialog {
    Q_OBJECT
public:
    CObjectInfoDlg(CSolvaneDoc& document, const std::vector<CVQShape*>& selection, QWidget* parent = nullptr);

    // The unlocked objects of the selection the dialog edits.
    const std::vector<CVQShape*>& Targets() const { return m_targets; }
    // Sets the typed values on the targets as said above; true when any
    // object's fields changed.
    bool Apply() const;
    // The typed characters the fields cannot hold, each once.
    QString NotHeld() const;

    void accept() override;

    QLineEdit* ValueEdit(int field) const { return m_values[size_t(field)]; }

private:
    std::vector<CVQShape*> m_targets;
    std::array<QLineEdit*, 5> m_values{};
};
