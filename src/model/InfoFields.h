#pragma once
// The five information strings of a drawing object (the first is its name),
// used like an array of five strings. Nearly every object of a large drawing
// leaves all five empty, so the strings live in a block of their own that
// exists only while one of them holds text: an object without information
// pays for one pointer.

#include "platform/CString.h"

#include <array>
#include <cstddef>
#include <memory>

class InfoFields {
public:
    static constexpr std::size_t kCount = 5;
    using Strings = std::array<CString, kCount>;

    InfoFields() = default;
    InfoFields(const Strings& strings) { *this = strings; }
    InfoFields(const CString& f1, const CString& f2, const CString& f3, const CString& f4, const CString& f5)
    {
        *this = Strings{f1, f2, f3, f4, f5};
    }
    InfoFields(const InfoFields& other) { *this = other; }
    InfoFields(InfoFields&&) noexcept = default;
    InfoFields& operator=(const InfoFields& other)
    {
        if (this != &other) {
            if (other.m_strings)
                m_strings = std::make_unique<Strings>(*other.m_strings);
            else
                m_strings.reset();
        }
        return *this;
    }
    InfoFields& operator=(InfoFields&&) noexcept = default;
    InfoFields& operator=(const Strings& strings)
    {
        m_strings = std::make_unique<Strings>(strings);
        Compact();
        return *this;
    }

    static constexpr std::size_t size() { return kCount; }
    // Reading never allocates; an index outside 0 .. 4 is the caller's fault,
    // as with an array.
    const CString& operator[](std::size_t index) const { return Read()[index]; }
    const CString* begin() const { return Read().data(); }
    const CString* end() const { return Read().data() + kCount; }
    // Writing makes the block; Compact gives it back once all are empty.
    CString& operator[](std::size_t index) { return Write()[index]; }
    CString* begin() { return Write().data(); }
    CString* end() { return Write().data() + kCount; }

    bool AllEmpty() const
    {
        if (!m_strings)
            return true;
        for (const CString& s : *m_strings)
            if (!s.empty())
                return false;
        return true;
    }
    // Frees the block when every string is empty.
    void Compact()
    {
        if (AllEmpty())
            m_strings.reset();
    }
    // The memory the strings' block takes beside the object: none while
    // every string is empty and unwritten.
    std::size_t HeapBytes() const { return m_strings ? sizeof(Strings) : 0; }
    operator Strings() const { return Read(); }

    friend bool operator==(const InfoFields& a, const InfoFields& b) { return a.Read() == b.Read(); }

private:
    const Strings& Read() const { return m_strings ? *m_strings : Empty(); }
    Strings& Write()
    {
        if (!m_strings)
            m_strings = std::make_unique<Strings>();
        return *m_strings;
    }
    static const Strings& Empty()
    {
        static const Strings empty;
        return empty;
    }

    std::unique_ptr<Strings> m_strings;
};
