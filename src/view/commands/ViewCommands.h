#pragma once
// A group of the drawing view's commands: the handlers of one topic of the
// ribbon (Arrange, Text, Zoom, ...) with their update handlers, kept in a
// command target of their own that the view owns and lists in its command
// map (CCommandMap::Part). The commands reach them along the view's command
// route, and they act on the view that owns them.

#include "platform/CmdTarget.h"

class CSolvaneView;
class IViewEditor;

class CViewCommands : public CCmdTarget {
public:
    CViewCommands(CSolvaneView& view, IViewEditor& editor) : m_view(view), m_editor(editor) {}

    // Update handlers the groups share.
    // Enabled outside the datum tool with a movable selection (Edit, Arrange
    // and the align buttons).
    void OnUpdateEditableSelection(CCmdUI* ui);
    // Commands whose dialog or operation is not in this build yet.
    void OnUpdateNotAvailable(CCmdUI* ui);
    // Enabled with an object selected (Copy and the commands that copy).
    void OnUpdateNeedsSelection(CCmdUI* ui);
    // Enabled outside the datum tool when the active layer has objects.
    void OnUpdateNeedsObjects(CCmdUI* ui);

protected:
    // Makes the rotate tool the current one, as choosing any tool does
    // (the Arrange menu's Rotate and the rotate tool's own button).
    void ChooseRotateTool();

    CSolvaneView& m_view;
    IViewEditor& m_editor;
};
