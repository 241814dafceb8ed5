#pragma once
// Work split in parts run side by side on a few threads, for the passes over
// a large drawing that only read shared data and write each part's own.

#include <cstddef>
#include <functional>

// The cores this process may run on (at least one): more threads than that
// only take turns.
unsigned UsableCores();

// Runs work(part, worker) for every part below parts, on up to workers
// threads numbered from 0 (the calling one); parts are handed out in order
// as threads come free. When no thread can be started the calling one does
// it all. The first exception a part throws is thrown again here once every
// thread has stopped (the others take no new part after it).
void RunInParts(unsigned workers, std::size_t parts, const std::function<void(std::size_t, unsigned)>& work);
