#pragma once
// A group of the drawing view's commands: the handlers of one topic of the
// ribbon (Arrange, Text, Zoom, ...) with their update handlers, kept in a
// command target of their own that the view owns. A command reaches the
// groups along the view's command route, after the view's own map, in the
// order the view lists them. A group acts on the view that owns it through
// the view's editing interface (ViewEditor.h) alone.

#include "platform/CmdTarget.h"

class IViewEditor;

class CViewCommands : public CCmdTarget {
public:
    explicit CViewCommands(IViewEditor& editor) : m_editor(editor) {}

    // Update handlers the groups share.
    // Enabled outside the datum tool with a movable selection (Edit, Arrange
    // and the align buttons).
    void OnUpdateEditableSelection(CCmdUI* ui);
    // Enabled with an object selected (Copy and the commands that copy).
    void OnUpdateNeedsSelection(CCmdUI* ui);
    // Enabled outside the datum tool when the active layer has objects.
    void OnUpdateNeedsObjects(CCmdUI* ui);

protected:
    // Makes the rotate tool the current one, as choosing any tool does
    // (the Arrange menu's Rotate and the rotate tool's own button).
    void ChooseRotateTool();

    IViewEditor& m_editor;
};
