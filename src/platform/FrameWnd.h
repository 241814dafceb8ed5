#pragma once
// A frame window as the command route and the document templates see it:
// the window around a view, which tells what view and document are active
// in it, titles itself from them and shows itself. Frame classes derive from
// a Qt window class and from this.

#include "platform/CmdTarget.h"

class CDocument;
class QWidget;

class CFrameWnd : public CCmdTarget {
public:
    // The frame's own window.
    virtual QWidget* GetWindow() = 0;
    // The view active in the frame, as a command target; null when none.
    virtual CCmdTarget* GetActiveView() const = 0;
    // The document of that view; null when none.
    virtual CDocument* GetActiveDocument() const = 0;

    // Renews the window title. addToTitle is the framework's flag: the
    // title carries the document's name.
    virtual void OnUpdateFrameTitle(bool addToTitle) {}
    // The first showing of a frame that a template made for a document:
    // shown and activated when makeVisible, else left hidden.
    virtual void InitialUpdateFrame(CDocument* document, bool makeVisible) = 0;
    // Shows the frame (restored when it was minimised) and makes it active.
    virtual void ActivateFrame() = 0;
};
