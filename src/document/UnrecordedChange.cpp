// The listeners to changes no undo level records.

#include "document/UnrecordedChange.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace unrecordedchange {

namespace {

struct Entry {
    std::size_t token;
    Listener listener;
};

// Never freed: a window kept until the program ends may stop listening
// after statics are gone.
std::vector<Entry>& Listeners()
{
    static auto* const listeners = new std::vector<Entry>;
    return *listeners;
}

std::size_t g_next = 0;

}  // namespace

std::size_t Listen(Listener listener)
{
    Listeners().push_back(Entry{++g_next, std::move(listener)});
    return g_next;
}

void Stop(std::size_t token) noexcept
{
    std::erase_if(Listeners(), [token](const Entry& entry) { return entry.token == token; });
}

void Tell(CSolvaneDoc& drawing)
{
    // A listener may come or go while they are told: a copy is walked.
    const std::vector<Entry> listeners = Listeners();
    for (const Entry& entry : listeners)
        entry.listener(drawing);
}

}  // namespace unrecordedchange
