#pragma once
// DWG drawings, read by a helper program: LibreDWG (the WebAssembly build of
// the npm package @mlightcad/libredwg-web) under Node.js, run by our small
// script tools/dwg/dwg2dxf.mjs as a separate process. The script hands the
// drawing over as DXF text, which our own DXF reader reads with the budgets
// of any DXF file, so that a DWG becomes the same CAD database and goes
// through the same conversion as a DXF.
//
// Before anything runs, the file's first bytes are looked at: a file that is
// no DWG, a version older than R11 or one the reader does not know, and a
// drawing protected by a password (which the reader cannot decrypt) are
// refused at once.

#include "exchange/CadDatabase.h"
#include "exchange/CadImport.h"
#include "platform/FileProblem.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct HelperResult;

// What the first bytes of a file say about it as a DWG drawing.
struct DwgSignature {
    bool isDwg = false;              // begins with a DWG version ("AC10..")
    std::string version;             // the version as the file gives it
    bool known = false;              // a version the reader reads (R11 to 2018)
    bool older = false;              // a version before R11 ("AC1001" .. "AC1008", "AC1.2" ..)
    bool passwordProtected = false;  // its data are encrypted (2004 and later)
};
DwgSignature SniffDwg(std::span<const unsigned char> head);

// How many of a DWG's first bytes SniffDwg looks at.
inline constexpr std::size_t kDwgHeadSize = 128;

// A DWG helper's words for a message: its first line of standard error that
// says something, or the line of Node.js's own fatal error (out of memory),
// which comes after lines of its heap's state; without control characters,
// at most 300 characters.
std::string HelperWords(const QByteArray& errors);
// The words for a helper that broke down (ended by a signal): its own, or,
// when it said nothing (as a killed process does), the signal that ended it.
std::string HelperCrashWords(const HelperResult& result);

// The environment variables that would steer what Node.js loads or runs:
// the DWG helpers run without them.
QStringList NodeSteeringVariables();

// The meter of a helper that tells nothing of its progress: Poll keeps the
// windows painted and hears Cancel, and takes a step each quarter second up
// to `timed` steps; Finish takes what is left up to `total` once the helper
// is done. Without a meter both do nothing.
class TimedMeterSteps {
public:
    TimedMeterSteps(cad::ProgressMeter* meter, int timed);
    void Poll();
    void Finish(int total);

private:
    cad::ProgressMeter* m_meter;
    int m_timed;
    int m_taken = 0;
    QElapsedTimer m_clock;
};

// Where the helper is and what it may take at most. A drawing gets less
// the smaller its file is (DwgHelperLimits): a few kilobytes of DWG never
// need gigabytes or minutes, and never become a gigabyte of DXF.
struct DwgReaderSetup {
    QString node;     // the Node.js program; empty: not found
    QString folder;   // the folder of dwg2dxf.mjs and its node_modules
    int timeLimitMs = 300'000;
    // The helper's data: LibreDWG starts with 1 GB of WebAssembly memory.
    std::uint64_t memoryLimit = 3ull << 30;
    int heapLimitMb = 1024;   // the script's own heap
    std::uint64_t outputLimit = 1ull << 30;
};

// The limits for a DWG file of that many bytes: those of the setup, or
// less for a small file.
struct DwgHelperLimits {
    int timeLimitMs;
    std::uint64_t memoryLimit;
    std::uint64_t outputLimit;
};
DwgHelperLimits HelperLimitsFor(const DwgReaderSetup& setup, std::uint64_t fileSize);

// The helper as this machine has it: the program and folder the
// environment names (SOLVANE_NODE, SOLVANE_DWG_READER), else node (or
// nodejs) on the PATH and tools/dwg beside the program or above it, else
// the tools/dwg of the source tree the program was built from.
DwgReaderSetup FindDwgReader();
// The same for a program in that folder.
DwgReaderSetup FindDwgReader(const QString& programFolder);

// Whether the DWG at path can be read here, before anything is asked of the
// user: false with the cause (the file cannot be read, is no DWG, is of an
// unknown version or protected, or the helper is not installed).
bool CheckDwgReadable(const QString& path, const DwgReaderSetup& setup, FileProblem& problem);

// Reads the DWG at path (head: its first bytes) into a CAD database. The
// meter, when given, is stepped up to 100 times while the helper runs (its
// Cancel kills the helper and ends the reading with cad::UserBreak), then
// 100 times by the DXF reader. A refused drawing throws cad::ImportError
// with the cause.
std::unique_ptr<cad::Database> ReadDwg(const QString& path, std::span<const unsigned char> head,
                                       const DwgReaderSetup& setup, const cad::Limits& limits = {},
                                       cad::ProgressMeter* meter = nullptr);
