#pragma once
// What the undo history needs of the window whose edits it records: the
// selection it stores and brings back with the drawing, the window's name
// as the sender of what a step tells the other views, and the pointers into
// the drawing that a rebuild makes stale.

#include <cstddef>
#include <functional>
#include <vector>

class CDocument;
class CVQShape;
class CView;

class IUndoHost {
public:
    // The window, named to the document as the sender of a step's news.
    virtual CView* UndoSender() = 0;
    // The document the window belongs to, or null once it has let the
    // window go (a view may outlive its drawing for a while).
    virtual CDocument* UndoOwnerDocument() const = 0;
    // The selection, in its order.
    virtual const std::vector<CVQShape*>& SelectedShapes() const = 0;
    virtual std::size_t SelectedCount() const = 0;
    virtual void ClearSelection() = 0;
    virtual void AssignSelection(std::vector<CVQShape*> shapes) = 0;
    // Takes every object drop names out of the selection.
    virtual void RemoveFromSelection(const std::function<bool(const CVQShape*)>& drop) = 0;
    // The drawing's objects are being replaced: the window forgets the
    // object it resizes.
    virtual void ForgetReplacedObjects() = 0;
    // The whole window is repainted (after a failed command was put back).
    virtual void RepaintWindow() = 0;

protected:
    ~IUndoHost() = default;
};
