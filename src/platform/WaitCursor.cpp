/*
 * Shows the wait cursor, or an arrow over it, by pushing onto Qt's stack of override cursors in a
 * constructor and popping in the destructor, so guards must end in reverse order of creation.
 */
#include "platform/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

bool HasGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

CWaitCursor::CWaitCursor()
{
    if (!HasGuiApplication())
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Records that this guard pushed a cursor; a guard that pushed none must not pop another's.
    m_shown = true;
}

CWaitCursor::~CWaitCursor()
{
    if (m_shown && HasGuiApplication())
        QGuiApplication::restoreOverrideCursor();
}

bool CWaitCursor::IsShown()
{
    if (!HasGuiApplication())
        return false;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

CArrowWhileAsking::CArrowWhileAsking()
{
    if (!CWaitCursor::IsShown())
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    m_shown = true;
}

CArrowWhileAsking::~CArrowWhileAsking()
{
    if (m_shown && HasGuiApplication())
        QGuiApplication::restoreOverrideCursor();
}
