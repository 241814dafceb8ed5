#pragma once
// Reading an archive's object tag in place, for code that compares archived
// bytes without loading them.

#include "platform/Win32.h"

#include <cstddef>

// The tag at the start of bytes when it is a back-reference to an object
// already written: true, with the object's index and the tag's length;
// false for a null, a class tag, a new class or too few bytes.
bool ReadBackReferenceTag(const char* bytes, std::size_t size, DWORD& index, std::size_t& length);
