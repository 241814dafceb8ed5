#pragma once
// Marks a function that fuzzing's coverage instrumentation leaves alone.
// For work that is the same whatever the input (filling or clearing the
// fixed tables of a new drawing), or bookkeeping whose tests say nothing
// about it (a memory file's room for the next write), that instrumentation
// finds nothing, yet in a loop over thousands of entries, or a call for
// every value written, it calls into the fuzzer for every compare. The
// sanitizers' own checks stay. Nothing changes in builds without that
// instrumentation.

#if defined(__clang__) && __clang_major__ >= 13
#define SOLVANE_NO_COVERAGE __attribute__((no_sanitize("coverage"), flatten))
#else
#define SOLVANE_NO_COVERAGE
#endif
