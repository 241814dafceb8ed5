#pragma once
// The template of drawings: a drawing document in a drawing window with its
// drawing view. A new drawing is refused when the system is short of
// memory and is titled "Untitled-n"; a drawing file (.slf) is read through
// the document's own open processing.

#include "platform/DocTemplate.h"

class CSolvaneApp;

class CDrawingTemplate : public CDocTemplate {
public:
    static constexpr UINT kResourceId = 129;

    explicit CDrawingTemplate(CSolvaneApp& app);

protected:
    bool OnNewDocument(CDocument& document) override;
    bool OnOpenDocument(CDocument& document, const QString& path) override;

private:
    CSolvaneApp& m_app;
};
