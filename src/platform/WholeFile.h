#pragma once
// The whole of a drawing file read into memory, for the readers that parse
// from a span of bytes. Offsets in those formats are 32-bit, so a larger
// file is none they made.

#include "platform/FileProblem.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <span>

// True with the file's bytes; false with the cause: not found, access
// denied, larger than 4 GB (not a drawing), or a read cut short.
bool ReadWholeFile(const QString& path, QByteArray& bytes, FileProblem& problem);

// The bytes as the readers take them.
inline std::span<const unsigned char> FileBytes(const QByteArray& bytes)
{
    return {reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())};
}
