#pragma once
// Files of a given size that hold a few pieces of bytes and a hole
// elsewhere (taking no room on the disk), and what this process has read
// and held meanwhile, for the tests of what a reader reads of a file.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace sparsetest {

struct Piece {
    qint64 at;
    QByteArray bytes;
};

// A file of size bytes with the pieces where they are, zeros between.
inline void WriteSparse(const QString& path, qint64 size, const std::vector<Piece>& pieces)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(size));
    for (const Piece& piece : pieces) {
        ASSERT_TRUE(file.seek(piece.at));
        ASSERT_EQ(file.write(piece.bytes), piece.bytes.size());
    }
}

// One of the counts of /proc/self/io or /proc/self/status (kB there).
inline std::uint64_t ProcCount(const char* file, const std::string& name)
{
    std::ifstream in(file);
    std::string key;
    std::uint64_t value = 0;
    while (in >> key) {
        if (key == name && in >> value)
            return value;
    }
    ADD_FAILURE() << name << " is not in " << file;
    return 0;
}

// The bytes this process has read from files so far.
inline std::uint64_t BytesReadSoFar()
{
    return ProcCount("/proc/self/io", "rchar:");
}

// Starts measuring the peak of this process's resident memory again.
inline void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak of resident memory since the last reset, in bytes.
inline std::uint64_t PeakResident()
{
    return ProcCount("/proc/self/status", "VmHWM:") * 1024;
}

// The resident memory now, in bytes.
inline std::uint64_t Resident()
{
    return ProcCount("/proc/self/status", "VmRSS:") * 1024;
}

} // namespace sparsetest
