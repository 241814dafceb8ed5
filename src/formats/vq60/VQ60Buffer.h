#pragma once
// A block of bytes from the heap holding one header, section or resource of
// the .vq60 format while the stream walks it.

#include "platform/Win32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CFile;

class VQ60Buffer {
public:
    // Frees the old block, then makes room for n bytes; false when memory
    // cannot be had.
    bool Allocate(std::size_t n);

    // Reads length bytes from the file, starting offset bytes from its start.
    // False for a length of 0, a range that does not lie within the file,
    // memory that cannot be had, or a short or failing read; the size is
    // checked against the file before anything is allocated.
    bool LoadFrom(CFile& file, ULONGLONG offset, ULONGLONG length);

    // Copies the program's own resource of that number and type (for
    // example 341, "XML"); a missing resource leaves the buffer as it was.
    bool LoadResource(int id, const char* type);

    const std::uint8_t* Data() const { return m_data.data(); }
    std::uint8_t* Data() { return m_data.data(); }
    std::size_t Length() const { return m_data.size(); }

private:
    std::vector<std::uint8_t> m_data;
};
