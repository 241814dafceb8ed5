#pragma once
// Reading an archive's object tags and counts in place, for code that compares archived
// bytes without loading them.

#include "platform/Win32.h"

#include <cstddef>

// The tag at the start of bytes when it is a back-reference to an object
// already written: true, with the object's index and the tag's length;
// false for a null, a class tag, a new class or too few bytes.
bool ReadBackReferenceTag(const char* bytes, std::size_t size, DWORD& index, std::size_t& length);

// How many bytes WriteCount takes for the count.
std::size_t CountTagLength(DWORD count);

// The count WriteCount wrote at the start of bytes: true, with the count and
// the tag's length; false for too few bytes or a count ReadCount refuses.
bool ReadCountTag(const char* bytes, std::size_t size, DWORD& count, std::size_t& length);
