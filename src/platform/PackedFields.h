#pragma once
// A run of fixed-size fields gathered as an archive lays them out (packed,
// little-endian, each at its own size) and written with one call, for the
// records of which a large drawing stores a great many: one bounds check and
// one copy instead of one per field.

#include "platform/Archive.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <type_traits>

template <std::size_t N>
class PackedFields {
public:
    template <class T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    PackedFields& operator<<(T v)
    {
        assert(m_used + sizeof(T) <= N);
        std::memcpy(m_bytes + m_used, &v, sizeof(T));
        m_used += sizeof(T);
        return *this;
    }

    std::size_t Size() const { return m_used; }
    void WriteTo(CArchive& ar) const { ar.Write(m_bytes, UINT(m_used)); }

private:
    BYTE m_bytes[N];
    std::size_t m_used = 0;
};
