// The services the drawing view gives its tools beyond those of its
// objects: what the tools would otherwise ask the application.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"

#include "view/ViewSettings.h"

void CSolvaneView::RunIdleWork()
{
    if (m_pSettings)
        m_pSettings->RunIdleWork();
}

bool CSolvaneView::ClickStartsLines()
{
    return m_pSettings && m_pSettings->ClickStartsLines();
}

bool CSolvaneView::LinksNewDimensions()
{
    // Without the program (a view on its own) the setting's default holds.
    return !m_pSettings || m_pSettings->LinkedDimensions();
}
