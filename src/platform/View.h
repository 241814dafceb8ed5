#pragma once
// The side of a view that its document sees: the document keeps a list of
// the views that show it and tells each of them what changed through
// OnUpdate. What a hint number means, and what its object is, belongs to the
// document class that sends it; this base knows nothing of drawings. A view
// window implements this next to its widget class.

#include "platform/Win32.h"

class CDocument;

class CView {
public:
    CView() = default;
    // A view that is still in its document's list leaves it.
    virtual ~CView();
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    CDocument* GetDocument() const { return m_pDocument; }

    // The document's news: sender is the view that caused the change (it is
    // told too), hint says what changed and object, which may be null, what
    // it changed. The object is the sending document's to define.
    virtual void OnUpdate(CView* sender, long hint, void* object) = 0;
    // The first showing of a view on its document, once the document has
    // its contents (new, or read from a file); the base does nothing.
    virtual void OnInitialUpdate() {}

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
