#pragma once
// The address sanitizer's settings for the fuzz runs, read before any given
// in ASAN_OPTIONS (which win). None checks less within an input; they make
// the run's allocations cheaper:
// - memory freed stays with the allocator instead of going back to the
//   system every few seconds, to be mapped and faulted in again at once;
// - a freed block waits for 64 MB of later frees before it is reused, not
//   256 MB: an input frees some tens of kilobytes, a heavy one a few
//   megabytes, so a use after free within an input is caught as before,
//   and the memory in use stays within the caches;
// - the stacks kept for each allocation and free are 10 calls deep, not
//   30: a report still shows where the block was made and let go.
// Each fuzz target is one source file, which includes this once.
extern "C" const char* __asan_default_options()
{
    return "allocator_release_to_os_interval_ms=-1:quarantine_size_mb=64:malloc_context_size=10";
}
