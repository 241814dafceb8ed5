#pragma once
// A map from drawing objects to numbers, for sets of objects that may hold a
// whole million-object drawing: open addressing over the pointers, at most
// half full, so a look-up, an insertion or an erasure touches a slot or two.
// The objects are only keys; they are never dereferenced.

#include <cstddef>
#include <cstdint>
#include <vector>

class CVQShape;

class ShapeSlotMap {
public:
    std::size_t Size() const { return m_count; }
    // The key's number, or null.
    const std::uint64_t* Find(const CVQShape* key) const;
    std::uint64_t* Find(const CVQShape* key);
    bool Contains(const CVQShape* key) const { return Find(key) != nullptr; }
    // The key is not in the map and is not null.
    void Insert(const CVQShape* key, std::uint64_t value);
    // Inserts the key unless it is there; false when it was.
    bool InsertNew(const CVQShape* key, std::uint64_t value = 0)
    {
        if (!key || Find(key))
            return false;
        Insert(key, value);
        return true;
    }
    // False when the key was not in the map.
    bool Erase(const CVQShape* key);
    // Empties the map; a well-filled table is kept, a sparse one given back.
    void Reset();
    // Room for this many keys without growing.
    void Reserve(std::size_t count);

private:
    struct Entry {
        const CVQShape* key = nullptr;
        std::uint64_t value = 0;
    };
    std::size_t Home(const CVQShape* key) const;
    void Rehash(std::size_t capacity);

    std::vector<Entry> m_table;   // empty, or a power of two long
    std::size_t m_count = 0;
};
