// solvane-launcher: how the desktop entry and scripts/run start the program.
// It gives the C library the allocator settings the program needs from its
// very first instruction (platform/HeapPages.h) and executes the program in
// its place. Without it the program would start itself a second time for
// them, loading Qt and everything else twice; this file links no Qt and is
// done in well under a millisecond.
//
// It only ever executes the program in its own folder (the folder of its
// real file, symbolic links followed), never a path from its arguments or
// its environment; the arguments go on unchanged.

#include "platform/HeapPages.h"

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef SOLVANE_LAUNCHED_PROGRAM
#define SOLVANE_LAUNCHED_PROGRAM "solvane"
#endif

namespace {

// The program's path: this file's folder and the program's name; empty when
// this file cannot be found.
std::string ProgramBesideThis()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    // A path that fills the buffer may be cut short.
    if (length <= 0 || length >= ssize_t(sizeof self - 1))
        return {};
    const std::string path(self, size_t(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1) + SOLVANE_LAUNCHED_PROGRAM;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string program = ProgramBesideThis();
    if (!program.empty()) {
        SetLargeHeapPagesSettings();
        // The program sees its own path first, as if started itself; a
        // start with no arguments at all gives it that path alone.
        char* alone[] = {program.data(), nullptr};
        if (argc > 0)
            argv[0] = program.data();
        execv(program.c_str(), argc > 0 ? argv : alone);
    }
    // Only the path and the system's own words for the cause, in the
    // user's language where the system has it.
    const int cause = program.empty() ? ENOENT : errno;
    std::setlocale(LC_ALL, "");
    std::fprintf(stderr, "%s: %s\n", program.empty() ? "/proc/self/exe" : program.c_str(), std::strerror(cause));
    return 127;
}
