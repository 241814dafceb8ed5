#include "model/ShapeSlotMap.h"

#include "platform/LargeBlock.h"

#include <algorithm>
#include <bit>
#include <utility>

std::size_t ShapeSlotMap::Home(const CVQShape* key) const
{
    // Objects are allocated at least 16 bytes apart: the low bits carry
    // nothing, and a multiplicative hash spreads the rest over the table.
    const std::uint64_t bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(key)) >> 4;
    return std::size_t((bits * 0x9E3779B97F4A7C15ull) >> 20) & (m_table.size() - 1);
}

const std::uint64_t* ShapeSlotMap::Find(const CVQShape* key) const
{
    if (m_count == 0 || !key)
        return nullptr;
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        const Entry& entry = m_table[i];
        if (entry.key == key)
            return &entry.value;
        if (!entry.key)
            return nullptr;
    }
}

std::uint64_t* ShapeSlotMap::Find(const CVQShape* key)
{
    return const_cast<std::uint64_t*>(static_cast<const ShapeSlotMap*>(this)->Find(key));
}

void ShapeSlotMap::Reserve(std::size_t count)
{
    if (count * 2 <= m_table.size())
        return;
    Rehash(std::bit_ceil(std::max<std::size_t>(count * 2, 16)));
}

void ShapeSlotMap::Rehash(std::size_t capacity)
{
    // A whole drawing's table (Select All of a million objects) is tens of
    // megabytes, all written at once by the clearing: large pages asked for
    // before that.
    std::vector<Entry> table;
    table.reserve(capacity);
    AdviseLargeBlock(table.data(), capacity * sizeof(Entry));
    table.resize(capacity);
    std::vector<Entry> old = std::exchange(m_table, std::move(table));
    const std::size_t mask = capacity - 1;
    for (const Entry& entry : old) {
        if (!entry.key)
            continue;
        std::size_t i = Home(entry.key);
        while (m_table[i].key)
            i = (i + 1) & mask;
        m_table[i] = entry;
    }
}

void ShapeSlotMap::Insert(const CVQShape* key, std::uint64_t value)
{
    Reserve(m_count + 1);
    const std::size_t mask = m_table.size() - 1;
    std::size_t i = Home(key);
    while (m_table[i].key)
        i = (i + 1) & mask;
    m_table[i] = Entry{key, value};
    ++m_count;
}

bool ShapeSlotMap::Erase(const CVQShape* key)
{
    if (m_count == 0 || !key)
        return false;
    const std::size_t mask = m_table.size() - 1;
    std::size_t hole = Home(key);
    while (m_table[hole].key != key) {
        if (!m_table[hole].key)
            return false;
        hole = (hole + 1) & mask;
    }
    // Entries after the hole that would no longer be reached from their home
    // move back into it, so that no look-up stops short of its key.
    for (std::size_t next = (hole + 1) & mask; m_table[next].key; next = (next + 1) & mask) {
        const std::size_t home = Home(m_table[next].key);
        const bool reachable = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!reachable) {
            m_table[hole] = m_table[next];
            hole = next;
        }
    }
    m_table[hole] = Entry{};
    --m_count;
    return true;
}

void ShapeSlotMap::Reset()
{
    // An empty map keeps its table as it is. A table the keys filled well
    // is kept for the next filling and swept clean, which costs about what
    // filing the keys did and spares giving back and taking again (and
    // faulting in) the memory of a set the size of a whole drawing, as Select
    // All and Select None fill and empty it. A table far larger than what it
    // held goes back.
    if (m_count == 0)
        return;
    if (m_count * 8 >= m_table.size())
        std::fill(m_table.begin(), m_table.end(), Entry{});
    else
        m_table = {};
    m_count = 0;
}

