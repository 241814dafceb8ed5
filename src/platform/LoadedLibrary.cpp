/*
 * Wraps dlopen and dlsym behind one mutex, which guards the handle, the tried flag and the problem
 * text; Function goes through Open first.
 */
#include "platform/LoadedLibrary.h"

#include <dlfcn.h>

#include <utility>

LoadedLibrary::LoadedLibrary(std::string file) : m_file(std::move(file)) {}

bool LoadedLibrary::Open()
{
    std::lock_guard lock(m_mutex);
    if (!m_tried) {
        m_tried = true;
        // Clears any older error, so that the text read after a failure belongs to this dlopen.
        dlerror();
        m_handle = dlopen(m_file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* error = dlerror();
            // The loader's words name the file and the cause ("cannot open
            // shared object file: No such file or directory").
            m_problem = error ? error : m_file;
        }
    }
    return m_handle != nullptr;
}

void* LoadedLibrary::Function(const char* name)
{
    if (!Open())
        return nullptr;
    // Taken only after Open has released it, because std::mutex cannot be locked twice by one
    // thread.
    std::lock_guard lock(m_mutex);
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address) {
        const char* error = dlerror();
        m_problem = error ? error : m_file + ": " + name;
    }
    return address;
}

std::string LoadedLibrary::Problem() const
{
    std::lock_guard lock(m_mutex);
    return m_problem;
}
