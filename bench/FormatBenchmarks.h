#pragma once
// The benchmarks every file format shares: writing and reading a mixed
// drawing in memory, reported in MB/s of file, beside a plain copy of the
// same bytes as the baseline of this machine and run.

#include "platform/Win32.h"

#include <QByteArray>

#include <functional>
#include <span>

class CSolvaneDoc;

struct FileFormatBench {
    const char* name;   // "S55": the benchmarks are BM_S55Write and BM_S55Read
    std::function<QByteArray(CSolvaneDoc&)> write;
    // Empty for a format that is only written.
    std::function<bool(CSolvaneDoc&, std::span<const BYTE>)> read;
    int objects = 100000;
};

// Registers BM_PlainCopy and the format's write and read benchmarks.
void RegisterFileFormatBenchmarks(const FileFormatBench& format);

// The main of a benchmark program: the offscreen application, then every
// benchmark registered.
int RunBenchmarkProgram(int argc, char** argv);
