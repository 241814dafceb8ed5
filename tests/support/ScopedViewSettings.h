#pragma once
// Hands a program's settings to a view made before the program (as the
// fixtures make theirs) and takes them back when it goes, before the
// program does.

#include "view/SolvaneView.h"
#include "view/ViewSettings.h"

#include <QPointer>

class ScopedViewSettings {
public:
    ScopedViewSettings(CSolvaneView& view, IViewSettings* settings) : m_view(&view), m_previous(view.GetSettings())
    {
        view.SetSettings(settings);
    }
    ~ScopedViewSettings()
    {
        if (m_view)
            m_view->SetSettings(m_previous);
    }
    ScopedViewSettings(const ScopedViewSettings&) = delete;
    ScopedViewSettings& operator=(const ScopedViewSettings&) = delete;

private:
    QPointer<CSolvaneView> m_view;
    IViewSettings* m_previous;
};
