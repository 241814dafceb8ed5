#pragma once
// The template of drawings: a drawing document in a drawing window with its
// drawing view. A new drawing is refused when the system is short of
// memory and is titled "Untitled-n"; a drawing file (.slf) is read through
// the document's own open processing; saving goes to the application's
// writers.

#include "platform/DocTemplate.h"

class IApplication;

class CDrawingTemplate : public CDocTemplate {
public:
    static constexpr UINT kResourceId = 129;

    explicit CDrawingTemplate(IApplication& app);

    // An edit in progress is committed before the question, so that the
    // question knows of it.
    bool SaveModified(CDocument& document) override;
    // The same before a window of the drawing closes, whether or not it is
    // the last one: the text typed in it is not lost with it.
    bool CanCloseFrame(CFrameWnd* frame) override;

protected:
    bool OnNewDocument(CDocument& document) override;
    bool OnOpenDocument(CDocument& document, const QString& path) override;
    // The drawing saved in place, or through Save As when it has no file of
    // its own kind.
    bool SaveDocument(CDocument& document) override;

private:
    IApplication& m_app;
};
