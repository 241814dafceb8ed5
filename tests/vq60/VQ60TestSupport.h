#pragma once
// Storing into memory and loading from bytes through the archive, for the
// tests of the .vq60 format.

#include "formats/vq60/VQ60Archive.h"

#include "platform/File.h"

#include <cstdint>
#include <vector>

// What f stores through a storing archive with the given length ratio.
template <class F>
std::vector<std::uint8_t> StoreWith(F&& f, std::int32_t numerator = 1, std::int32_t denominator = 1)
{
    CMemFile file;
    VQ60Archive ar(&file);
    ar.SetScale(numerator, denominator);
    f(ar);
    return std::vector<std::uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// Runs f over a loading archive pointed at bytes[from..]; the bytes left
// unread afterwards.
template <class F>
std::size_t LoadWith(const std::vector<std::uint8_t>& bytes, F&& f, std::size_t from = 0,
                     std::int32_t numerator = 1, std::int32_t denominator = 1)
{
    VQ60Archive ar;
    ar.SetScale(numerator, denominator);
    ar.SetRange(bytes.data() + from, bytes.size() - from);
    f(ar);
    return ar.Remaining();
}
