#pragma once
// The update record of one control of a palette that hosts dialog controls
// (the Resize and Show Size palettes): the handler's state goes straight
// onto the control, and the control rides along as m_pOther so that a
// handler can show, hide or ask it for the focus. A text is put only when
// it differs, so an edit's caret and selection survive idle updates.

#include "platform/CmdUI.h"

#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

class CCommandRouter;

class CDialogBarCmdUI : public CCmdUI {
public:
    CDialogBarCmdUI(UINT id, QWidget* control);

    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetRadio(bool on = true) override;
    void SetText(const QString& text) override;

private:
    QWidget* m_pControl;
};

// A palette's controls with their ids.
using DialogBarControls = std::vector<std::pair<UINT, QPointer<QWidget>>>;

// Offers every control's update along the router's route, as the idle
// processing does for a dialog bar; controls without any handler are
// disabled when disableIfNoHandler is set.
void UpdateDialogBarControls(const DialogBarControls& controls, const CCommandRouter& router,
                             bool disableIfNoHandler);
