/*
 * Adds the framework's int-based string calls to std::string. Positions and counts out of range
 * are clamped or give an empty result, where the standard calls could throw, and a failed search
 * answers -1 instead of npos.
 */
#pragma once
// The program's text string: bytes in the system code page (see CodePage.h),
// as the drawing model keeps them. Conversions to the screen's Unicode happen
// at the edges only.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

class CString : public std::string {
public:
    using std::string::string;
    CString() = default;
    CString(const std::string& s) : std::string(s) {}
    CString(std::string&& s) : std::string(std::move(s)) {}
    CString(std::string_view s) : std::string(s) {}

    int GetLength() const { return int(size()); }
    bool IsEmpty() const { return empty(); }
    void Empty() { clear(); }
    operator std::string_view() const { return {data(), size()}; }

    CString Left(int n) const { return substr(0, n < 0 ? 0 : size_t(n)); }
    // The check against the length comes first because substr throws when the start lies beyond
    // the end.
    CString Mid(int first) const { return first >= GetLength() ? CString() : CString(substr(first < 0 ? 0 : size_t(first))); }
    CString Mid(int first, int n) const
    {
        // A negative start moves to 0 without shortening n: Mid(-2, 3) of "abcde" is "abc".
        if (first < 0) first = 0;
        if (first >= GetLength() || n <= 0) return {};
        return substr(size_t(first), size_t(n));
    }
    CString Right(int n) const
    {
        if (n <= 0) return {};
        // Asking for more than there is gives the whole string, and keeps size() - n from wrapping
        // below zero.
        return n >= GetLength() ? *this : CString(substr(size() - size_t(n)));
    }
    int Find(char c, int start = 0) const
    {
        auto pos = find(c, start < 0 ? 0 : size_t(start));
        return pos == npos ? -1 : int(pos);
    }
    int Find(std::string_view s, int start = 0) const
    {
        auto pos = find(s, start < 0 ? 0 : size_t(start));
        return pos == npos ? -1 : int(pos);
    }

    // printf-style formatting, as the framework's Format.
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);
};

inline void CString::FormatV(const char* fmt, va_list args)
{
    va_list copy;
    // Measuring uses up an argument list, so it runs on a copy and args is left for the real
    // formatting.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) {
        clear();
        return;
    }
    // One byte more than the text, for the terminator vsnprintf writes; the resize below drops it
    // again.
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(size_t(n));
    // The old text is replaced only now, so an argument may point into this very string.
    assign(std::move(out));
}

inline void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}
