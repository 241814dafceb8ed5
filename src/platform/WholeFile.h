#pragma once
// A drawing file read into memory, for the readers that parse from a span
// of bytes. Offsets in those formats are 32-bit, so a larger file is none
// they made. A reader looks at the file's first and last bytes before
// anything else is read, and reads only what they promise: a file that
// cannot be a drawing of its kind (a header of another kind, an end that
// locates nothing) is refused without being read, and bytes past what the
// drawing's parts take are not read at all. A reader may look at the parts
// its tables place before it decides, so that a file whose parts lie far
// apart with nothing between them is refused without reading the gap.
// Only what is not a regular file is refused before anything else: a pipe
// or a device is never waited on.

#include "platform/FileProblem.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QFile;

// What a reader has seen of a file: its first bytes (all that were read so
// far), its last bytes (fewer when the file is shorter) and its size.
struct FileEnds {
    std::span<const unsigned char> head;
    std::span<const unsigned char> tail;
    unsigned long long size = 0;
    // The length bytes at offset, read for the check alone and held until
    // it answers; empty when they are not all within the file or cannot be
    // read. Absent where nothing past the ends may be read.
    std::function<std::span<const unsigned char>(unsigned long long offset, std::size_t length)> read;
};

// The parts of a file its own tables place, as [offset, offset + length).
using FileParts = std::vector<std::pair<unsigned long long, unsigned long long>>;

// Whether the parts leave too much of the file's first extent bytes
// unreached: more than a few megabytes and more than the parts take. Such a
// file is no drawing a program wrote; reading it whole would only read the
// gap. False with the cause (damaged where the widest gap starts).
bool PartsHoldTogether(FileParts parts, unsigned long long extent, FileProblem& problem);

// How many bytes from the start of the file the reader takes, from what it
// has seen. It is asked again, with more of the file, while it asks for
// more than it has seen; an answer past the end of the file reads it
// whole. Nothing refuses the file, with the cause in problem.
using FileExtentCheck = std::function<std::optional<unsigned long long>(const FileEnds& ends, FileProblem& problem)>;

// Opens a regular file for reading, without waiting on whatever else the
// name may give (a pipe, a device): false with the cause (not found, access
// denied, or not a file for anything but a regular file). Every reader of a
// file the user names opens it through this.
bool OpenRegularFile(QFile& file, FileProblem& problem);

// True with the bytes the check asked for, held once; false with the cause:
// not found, access denied, not a regular file or empty, larger than 4 GB
// (not a drawing), refused by the check, or a read cut short. The check
// first sees the first headSize and the last tailSize bytes; without one the
// whole file is read.
bool ReadWholeFile(const QString& path, QByteArray& bytes, FileProblem& problem, const FileExtentCheck& check,
                   std::size_t headSize = 1024, std::size_t tailSize = 64);

// The bytes as the readers take them.
inline std::span<const unsigned char> FileBytes(const QByteArray& bytes)
{
    return {reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())};
}
