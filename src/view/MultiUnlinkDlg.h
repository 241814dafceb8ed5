#pragma once
// The warning before Unlink All takes every tie off the selected objects'
// vertices, a change that cannot be undone: Unlink goes ahead, Cancel keeps
// the ties. Holding Alt with the command passes the warning by.

#include <QDialog>

class CMultiUnlinkDlg : public QDialog {
public:
    explicit CMultiUnlinkDlg(QWidget* parent = nullptr);
};

// Shows the warning (through the modal dialog door); true when the user
// chose Unlink.
bool ConfirmMultipleUnlink(QWidget* parent);
