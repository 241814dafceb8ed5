#pragma once
// Child views of the library's windows, made as the framework makes a view
// from its run-time class: the factory builds the window, which becomes a
// visible child of the parent with the control id as its name and, when it
// is a view, one of the document's views.

#include <QWidget>

#include <functional>

class CDocument;

using ChildViewFactory = std::function<QWidget*(QWidget* parent)>;

// Null when the window cannot be made (the factory gave none or threw).
// An empty factory throws CInvalidArgException.
QWidget* CreateChildView(const ChildViewFactory& make, int id, QWidget* parent, CDocument* document);
