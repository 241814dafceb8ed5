#pragma once
// Builds small TIFF files byte by byte for the reader's tests: the cases no
// public tool writes (unknown entry types, looping directory chains, odd
// depths, damaged offsets).

#include "platform/Win32.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class TiffBuilder {
public:
    struct Entry {
        WORD tag;
        WORD type;
        DWORD count;
        std::vector<DWORD> values; // one per value; a RATIONAL takes two
        bool rawField = false;     // put `values[0]` in the value field as it is
    };

    explicit TiffBuilder(bool bigEndian = false) : m_bigEndian(bigEndian)
    {
        Put8(bigEndian ? 'M' : 'I');
        Put8(bigEndian ? 'M' : 'I');
        Put16(42);
        Put32(0);
    }

    static Entry Short(WORD tag, std::initializer_list<DWORD> v) { return {tag, 3, DWORD(v.size()), v}; }
    static Entry Long(WORD tag, std::initializer_list<DWORD> v) { return {tag, 4, DWORD(v.size()), v}; }
    static Entry Of(WORD tag, WORD type, std::vector<DWORD> v)
    {
        const DWORD count = type == 5 ? DWORD(v.size() / 2) : DWORD(v.size());
        return {tag, type, count, std::move(v)};
    }

    // Appends bytes to the file; returns where they start.
    DWORD AddData(const std::vector<BYTE>& data)
    {
        const DWORD at = DWORD(m_bytes.size());
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        return at;
    }

    // Appends a directory whose next offset is 0; returns its offset. The
    // first directory added becomes the header's first.
    DWORD AddDirectory(const std::vector<Entry>& entries)
    {
        // Values too long for the value field go first.
        std::vector<DWORD> fields;
        for (const Entry& e : entries) {
            const std::vector<BYTE> v = Encode(e);
            if (e.rawField)
                fields.push_back(e.values.empty() ? 0 : e.values[0]);
            else if (v.size() > 4)
                fields.push_back(AddData(v));
            else
                fields.push_back(0);
        }
        if (m_bytes.size() & 1)
            Put8(0);
        const DWORD at = DWORD(m_bytes.size());
        Put16(WORD(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            Put16(e.tag);
            Put16(e.type);
            Put32(e.count);
            const std::vector<BYTE> v = Encode(e);
            if (e.rawField || v.size() > 4) {
                Put32(fields[i]);
            } else {
                for (size_t k = 0; k < 4; ++k)
                    Put8(k < v.size() ? v[k] : 0);
            }
        }
        Put32(0);
        if (m_firstDirectory == 0) {
            m_firstDirectory = at;
            Set32(4, at);
        }
        return at;
    }

    // Points the next-directory offset of `directory` at `next`.
    void Link(DWORD directory, DWORD next)
    {
        const DWORD count = Get16(directory);
        Set32(directory + 2 + 12 * count, next);
    }

    void SetFirstDirectory(DWORD offset) { Set32(4, offset); }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    std::vector<BYTE>& Bytes() { return m_bytes; }

private:
    std::vector<BYTE> Encode(const Entry& e) const
    {
        std::vector<BYTE> out;
        const int size = e.type == 1 || e.type == 2 || e.type == 7 ? 1 : e.type == 3 || e.type == 6 ? 2 : 4;
        for (DWORD v : e.values) {
            if (size == 1)
                out.push_back(BYTE(v));
            else if (size == 2)
                Append(out, v, 2);
            else
                Append(out, v, 4);
        }
        return out;
    }
    void Append(std::vector<BYTE>& out, DWORD v, int bytes) const
    {
        for (int i = 0; i < bytes; ++i) {
            const int shift = m_bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
            out.push_back(BYTE(v >> shift));
        }
    }
    void Put8(BYTE b) { m_bytes.push_back(b); }
    void Put16(DWORD v) { Append(m_bytes, v, 2); }
    void Put32(DWORD v) { Append(m_bytes, v, 4); }
    void Set32(size_t at, DWORD v)
    {
        std::vector<BYTE> b;
        Append(b, v, 4);
        std::copy(b.begin(), b.end(), m_bytes.begin() + std::ptrdiff_t(at));
    }
    DWORD Get16(size_t at) const
    {
        return m_bigEndian ? DWORD(m_bytes[at] << 8 | m_bytes[at + 1]) : DWORD(m_bytes[at] | m_bytes[at + 1] << 8);
    }

    bool m_bigEndian;
    std::vector<BYTE> m_bytes;
    DWORD m_firstDirectory = 0;
};
