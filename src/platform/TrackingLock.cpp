#include "platform/TrackingLock.h"

#include <QCoreApplication>
#include <QObject>

#include <map>

namespace {

struct LockEntry {
    int count = 0;
    std::function<void()> deleter;  // waiting for the last unlock
};

// One user-interface thread holds and releases every lock.
std::map<const void*, LockEntry>& Locks()
{
    static std::map<const void*, LockEntry> locks;
    return locks;
}

// Runs a deletion as a deferred delete of its own, so that it happens only
// once control is back in the event loop that was running when the lock was
// released, not in a nested loop started before then.
class DeferredDeletion : public QObject {
public:
    explicit DeferredDeletion(std::function<void()> deleter) : m_deleter(std::move(deleter)) {}
    ~DeferredDeletion() override { m_deleter(); }

private:
    std::function<void()> m_deleter;
};

}  // namespace

CTrackingLock::CTrackingLock(const void* object) : m_object(object)
{
    if (m_object)
        ++Locks()[m_object].count;
}

CTrackingLock::~CTrackingLock()
{
    if (!m_object)
        return;
    auto& locks = Locks();
    auto it = locks.find(m_object);
    if (it == locks.end())
        return;
    if (--it->second.count > 0)
        return;
    std::function<void()> deleter = std::move(it->second.deleter);
    locks.erase(it);
    if (deleter)
        PostDeferredDeletion(std::move(deleter));
}

void PostDeferredDeletion(std::function<void()> deleter)
{
    if (!deleter)
        return;
    if (QCoreApplication::instance())
        (new DeferredDeletion(std::move(deleter)))->deleteLater();
    else
        deleter();
}

bool IsTrackingLocked(const void* object)
{
    auto& locks = Locks();
    auto it = locks.find(object);
    return it != locks.end() && it->second.count > 0;
}

void DeleteWhenUnlocked(const void* object, std::function<void()> deleter)
{
    if (!deleter)
        return;
    auto& locks = Locks();
    auto it = locks.find(object);
    if (it == locks.end() || it->second.count <= 0) {
        deleter();
        return;
    }
    if (!it->second.deleter)
        it->second.deleter = std::move(deleter);
}
