// The services the drawing view gives its tools beyond those of its
// objects: what the tools would otherwise ask the application.

#include "view/SolvaneView.h"

#include "app/SolvaneApp.h"

void CSolvaneView::RunIdleWork()
{
    if (CSolvaneApp* app = GetSolvaneApp())
        app->OnIdle(0);
}

bool CSolvaneView::ClickStartsLines()
{
    const CSolvaneApp* app = GetSolvaneApp();
    return app && app->m_appDefaults.clickToStartPoly != 0;
}

bool CSolvaneView::LinksNewDimensions()
{
    // Without the program (a view on its own) the setting's default holds.
    const CSolvaneApp* app = GetSolvaneApp();
    return !app || app->m_appDefaults.linkedDimensions != 0;
}
