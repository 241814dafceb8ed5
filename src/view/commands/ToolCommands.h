#pragma once
// The tool commands of a drawing view (choosing a tool, the free-rotate
// tool, Link, Unlink and Unlink All) and Tool Options.

#include "view/commands/ViewCommands.h"

class CToolCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    // Tool Options: the figure tools' settings for the current tool.
    void OnToolOptions();
    // Tool Options of the parallel line tools: the Parallel Line Setup
    // dialog on the selected parallel objects, or on the drawing's current
    // band settings when none is selected.
    void OnParallelToolOptions();
    // Link and Unlink wait for a click on the vertex to tie or untie; Unlink
    // All unties every vertex of the selection, after a warning that Alt
    // passes by.
    void OnLinkTool();
    void OnUnlinkTool();
    void OnMultiUnlink();
    // The tool commands, their states and the free-rotate tool's own.
    void OnToolCommand(UINT id);
    void OnUpdateToolCommand(CCmdUI* ui);
    void OnRotateTool();
    void OnUpdateRotateTool(CCmdUI* ui);

    // The figure tools' settings Tool Options sets, which their next press
    // takes: the sides of a regular polygon, a star's points and the depth
    // of its inner points (percent).
    int PolygonSides() const { return m_polygonSides; }
    int StarPoints() const { return m_starPoints; }
    int StarSecond() const { return m_starSecond; }

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }

private:
    int m_polygonSides = 6;
    int m_starPoints = 5;
    int m_starSecond = 50;
};
