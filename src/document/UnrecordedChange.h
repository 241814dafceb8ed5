#pragma once
// Who must hear of a change of a drawing before it is made, when no undo
// level records the change: the undo histories of the drawing's windows,
// whose levels may follow from the live drawing (CSolvaneDoc::
// BeforeUnrecordedChange tells them). All on the window thread.

#include <cstddef>
#include <functional>

class CSolvaneDoc;

namespace unrecordedchange {

using Listener = std::function<void(CSolvaneDoc&)>;

// Hears of every drawing's changes until Stop with the number returned.
std::size_t Listen(Listener listener);
void Stop(std::size_t token) noexcept;
// Tells every listener, in the order they came.
void Tell(CSolvaneDoc& drawing);

}  // namespace unrecordedchange
