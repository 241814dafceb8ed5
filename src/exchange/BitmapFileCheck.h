#pragma once
// Whether a Windows bitmap file holds the rows its headers promise. The
// picture readers take a file that ends early as a picture with rows left
// blank, without a word; a file cut short is refused instead, saying how
// many rows are missing where that can be told.

#include "platform/FileProblem.h"

#include <cstddef>
#include <span>

// How many of a bitmap file's first bytes the check needs.
constexpr std::size_t kBitmapHeadBytes = 54;

// Whether a file's first bytes are those of a Windows bitmap ("BM").
bool IsBitmapFileStart(std::span<const unsigned char> head);

// For a Windows bitmap file of size bytes beginning with head: false, with
// the cause in problem, when the file ends before the pixel rows its
// headers promise (PictureCutShort with the number of rows missing for
// uncompressed pictures; Truncated for compressed ones, whose rows cannot
// be counted without decoding them). True for a whole file, and for one
// whose headers cannot be made out (the picture reader then decides).
bool BitmapFileWhole(std::span<const unsigned char> head, unsigned long long size, FileProblem& problem);
