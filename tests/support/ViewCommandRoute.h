#pragma once
// Commands reach a drawing view the way the program sends them: along the
// view's command route (OnCmdMsg), which must take them, and the update
// asked on a record for the command's id.

#include "platform/CmdTarget.h"
#include "platform/CmdUI.h"
#include "view/SolvaneView.h"

#include <gtest/gtest.h>

inline void SendCommand(CSolvaneView& view, UINT id)
{
    EXPECT_TRUE(view.OnCmdMsg(id, CCmdTarget::Code::Command, nullptr)) << "no handler for command " << id;
}

inline CCmdUI UpdateCommand(CSolvaneView& view, UINT id)
{
    CCmdUI ui(id);
    EXPECT_TRUE(view.OnCmdMsg(id, CCmdTarget::Code::Update, &ui)) << "no update handler for command " << id;
    return ui;
}

// The update of the command on a record of the caller's (one that notes
// what the handler sets, say).
inline void RunUpdate(CSolvaneView& view, UINT id, CCmdUI& ui)
{
    EXPECT_TRUE(view.OnCmdMsg(id, CCmdTarget::Code::Update, &ui)) << "no update handler for command " << id;
}
