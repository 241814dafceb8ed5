/*
 * Makes a window through a factory, then parents, names and shows it at zero size, leaving its
 * placing to others.
 */
#include "library/ChildView.h"

#include "platform/Document.h"
#include "platform/Exceptions.h"
#include "platform/View.h"

#include <QFrame>

QWidget* CreateChildView(const ChildViewFactory& make, int id, QWidget* parent, CDocument* document)
{
    if (!make)
        throw CInvalidArgException();
    QWidget* view = nullptr;
    try {
        view = make(parent);
    } catch (...) {
        return nullptr;
    }
    if (!view)
        return nullptr;
    // Changing the parent hides a widget, so show() has to come after this.
    view->setParent(parent);
    view->setObjectName(QString::number(id));
    if (auto* frame = qobject_cast<QFrame*>(view))
        frame->setFrameShape(QFrame::Box);
    if (auto* asView = dynamic_cast<CView*>(view); asView && document)
        document->AddView(asView);
    view->setGeometry(0, 0, 0, 0);
    view->show();
    return view;
}
