/*
 * Answers a drawing view's questions by going to the application's shared state on every call.
 * Nothing is kept here, so a changed preference shows at the next call, and the application must
 * outlive this object.
 */
#include "app/AppViewSettings.h"

#include "app/AppState.h"
#include "app/Application.h"

bool CAppViewSettings::CrossCursor() const
{
    return m_app.State().m_appDefaults.crossCursor != 0;
}

bool CAppViewSettings::ShowCursorPosition() const
{
    return m_app.State().m_appDefaults.showCursorPosition != 0;
}

void CAppViewSettings::SetShowCursorPosition(bool on)
{
    m_app.State().m_appDefaults.showCursorPosition = on ? 1 : 0;
}

bool CAppViewSettings::OpenAtCenter() const
{
    return m_app.State().m_docDefaults[DocDefault::OpenAtCenter] != 0;
}

bool CAppViewSettings::ClickStartsLines() const
{
    return m_app.State().m_appDefaults.clickToStartPoly != 0;
}

bool CAppViewSettings::LinkedDimensions() const
{
    return m_app.State().m_appDefaults.linkedDimensions != 0;
}

int CAppViewSettings::MirrorCopy() const
{
    return m_app.State().m_mirrorCopy;
}

void CAppViewSettings::SetMirrorCopy(int choice)
{
    m_app.State().m_mirrorCopy = choice;
}

AttributeSet& CAppViewSettings::CopiedAttributes()
{
    // The caller gets the shared set itself: what it changes through the reference, later readers
    // see.
    return m_app.State().m_copiedAttributes;
}

CCommandRouter& CAppViewSettings::Router()
{
    return m_app.GetRouter();
}

void CAppViewSettings::RunIdleWork()
{
    // Count 0 is the pass over the visible controls; the result is dropped, so work still due is
    // not waited for.
    m_app.OnIdle(0);
}
