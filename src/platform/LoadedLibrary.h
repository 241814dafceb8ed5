#pragma once
// A shared library opened the first time it is needed rather than at the
// program's start, so that what only rare work uses (a picture library and
// its own dozens of dependencies) costs nothing until then. When it cannot
// be opened, or lacks a function asked for, the loader says why in the
// system loader's own words, and the caller reports that instead of
// failing at start or crashing.

#include <mutex>
#include <string>

class LoadedLibrary {
public:
    // file: a file name the system's library search finds, or a path.
    explicit LoadedLibrary(std::string file);
    // The library stays loaded for the rest of the process: functions taken
    // from it may be held anywhere.
    ~LoadedLibrary() = default;
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // Opens the library on the first call (every later call answers the
    // first's result without trying again); false with Problem() set.
    bool Open();
    // The address of a function of the library, opening it first; null when
    // the library or the function is missing, with Problem() set.
    void* Function(const char* name);
    // Sets the pointer to the function of that name: true when found.
    template <typename F>
    bool Take(F*& to, const char* name)
    {
        to = reinterpret_cast<F*>(Function(name));
        return to != nullptr;
    }

    const std::string& File() const { return m_file; }
    // Why the library or a function could not be had: the file and the
    // loader's own words; empty while nothing has failed.
    std::string Problem() const;

private:
    const std::string m_file;
    mutable std::mutex m_mutex;
    bool m_tried = false;
    void* m_handle = nullptr;
    std::string m_problem;
};
