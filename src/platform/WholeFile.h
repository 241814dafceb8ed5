#pragma once
// A drawing file read into memory, for the readers that parse from a span
// of bytes. Offsets in those formats are 32-bit, so a larger file is none
// they made. A reader looks at the file's first and last bytes before
// anything else is read, and reads only what they promise: a file that
// cannot be a drawing of its kind (a header of another kind, an end that
// locates nothing) is refused without being read, and bytes past what the
// drawing's parts take are not read at all.

#include "platform/FileProblem.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

// What a reader has seen of a file: its first bytes (all that were read so
// far), its last bytes (fewer when the file is shorter) and its size.
struct FileEnds {
    std::span<const unsigned char> head;
    std::span<const unsigned char> tail;
    unsigned long long size = 0;
};

// How many bytes from the start of the file the reader takes, from what it
// has seen. It is asked again, with more of the file, while it asks for
// more than it has seen; an answer past the end of the file reads it
// whole. Nothing refuses the file, with the cause in problem.
using FileExtentCheck = std::function<std::optional<unsigned long long>(const FileEnds& ends, FileProblem& problem)>;

// True with the bytes the check asked for; false with the cause: not
// found, access denied, empty, larger than 4 GB (not a drawing), refused
// by the check, or a read cut short. The check first sees the first
// headSize and the last tailSize bytes; without one the whole file is read.
bool ReadWholeFile(const QString& path, QByteArray& bytes, FileProblem& problem, const FileExtentCheck& check,
                   std::size_t headSize = 1024, std::size_t tailSize = 64);

// The bytes as the readers take them.
inline std::span<const unsigned char> FileBytes(const QByteArray& bytes)
{
    return {reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())};
}
