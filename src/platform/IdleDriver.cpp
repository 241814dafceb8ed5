#include "platform/IdleDriver.h"

#include "platform/DispatchGuard.h"

#include <QAbstractEventDispatcher>
#include <QThread>

CIdleDriver::CIdleDriver(std::function<bool(int)> onIdle, QObject* parent)
    : QObject(parent), m_onIdle(std::move(onIdle))
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CIdleDriver::OnAboutToBlock,
                Qt::DirectConnection);
}

CIdleDriver::~CIdleDriver() = default;

void CIdleDriver::OnAboutToBlock()
{
    if (m_bRunning || !m_onIdle)
        return;
    m_bRunning = true;
    // Run from the event loop itself rather than from an event: guarded
    // here, as events are by the application.
    RunGuarded(DispatchKind::Update, this, [this] {
        for (int count = 0; count <= kMaxCount; ++count) {
            if (!m_onIdle(count))
                break;
        }
    });
    m_bRunning = false;
}
