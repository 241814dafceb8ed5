#include "view/SolvaneView.h"

#include "document/SolvaneDoc.h"

#include <QPalette>

CSolvaneView::CSolvaneView(CSolvaneDoc* document, QWidget* parent) : QWidget(parent), m_pDocument(document)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setFocusPolicy(Qt::StrongFocus);
    if (document)
        document->AddView(this);
}

void CSolvaneView::OnUpdate(CView*, long, void*)
{
    update();
}

CSolvaneView::~CSolvaneView() = default;

const CCommandMap& CSolvaneView::CommandMap()
{
    static const CCommandMap map;
    return map;
}
