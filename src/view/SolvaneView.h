#pragma once
// The drawing view: the window in a drawing's frame that shows the drawing
// and takes the user's input on it. It meets commands first on their route,
// before its document.

#include "platform/CmdTarget.h"
#include "platform/View.h"

#include <QWidget>

class CSolvaneDoc;

class CSolvaneView : public QWidget, public CCmdTarget, public CView {
    Q_OBJECT
public:
    explicit CSolvaneView(CSolvaneDoc* document, QWidget* parent = nullptr);
    ~CSolvaneView() override;

    CSolvaneDoc* GetDocument() const { return m_pDocument; }

    // The document's news: the view shows it again.
    void OnUpdate(CView* sender, long hint, void* object) override;

    // The commands this class handles.
    static const CCommandMap& CommandMap();

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }

private:
    CSolvaneDoc* m_pDocument;
};
