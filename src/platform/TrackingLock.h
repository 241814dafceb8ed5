#pragma once
// Deletion waits for tracking loops. While a modal loop runs on a view it
// holds locks on the view and its document; closing that window or document
// meanwhile (a command dispatched inside the loop, a timer) must not delete
// them under the loop. Code that deletes a view or a document does so
// through DeleteWhenUnlocked: at once when no loop holds the object, else
// after the last lock on it is gone, from the event loop (never inside the
// code that released the lock, which may still be running on the object).

#include <functional>

class CTrackingLock {
public:
    explicit CTrackingLock(const void* object);
    ~CTrackingLock();
    CTrackingLock(const CTrackingLock&) = delete;
    CTrackingLock& operator=(const CTrackingLock&) = delete;

    const void* Object() const { return m_object; }

private:
    const void* m_object;
};

// True while some CTrackingLock holds the object.
bool IsTrackingLocked(const void* object);

// Runs deleter now when nothing holds the object; otherwise queues it until
// the last lock on the object is released, then posts it to the event loop.
// A second request for the same object while it waits is dropped.
void DeleteWhenUnlocked(const void* object, std::function<void()> deleter);

// Runs deleter as a deferred delete: from the event loop that is running
// now, once control is back in it (not in a loop nested inside the caller).
void PostDeferredDeletion(std::function<void()> deleter);
