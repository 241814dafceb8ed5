#pragma once
// DWG drawings, written by a helper program: acad-ts (the npm package
// @node-projects/acad-ts) under Node.js, run by our small script
// tools/dwg/dxf2dwg.mjs as a separate process beside the DWG reader. The
// drawing reaches it as the DXF file our own writer makes; it writes a DWG
// of the 2013 form (AC1027), then reads it back with the DWG import's reader
// in the same process and hands over what that reads as DXF text. The
// export around it (COpenDWGio::Export) makes both files, reads the DXF
// handed over as the import would, and puts the DWG in its place.

#include "exchange/CadImport.h"
#include "formats/dxf/DwgReader.h"
#include "platform/FileProblem.h"

#include <QString>

#include <cstdint>

// Where the helper is and what it may take.
struct DwgWriterSetup {
    QString node;     // the Node.js program; empty: not found
    QString folder;   // the folder of dxf2dwg.mjs and its node_modules
    int timeLimitMs = 600'000;
    // The helper's data: the writer holds the whole drawing as script
    // objects, about 10 KB for each object of ours (a drawing of 500,000
    // objects fits), besides the DXF and the DWG's streams.
    std::uint64_t memoryLimit = 8ull << 30;
    int heapLimitMb = 6144;   // the script's own heap
    // The DWG reader, whose limit of output the read-back keeps to.
    DwgReaderSetup reader;
};

// The version the writer writes, as a DWG file begins with it.
inline constexpr char kDwgExportVersion[] = "AC1027";

// The helper as this machine has it: the same program and folder as the
// DWG reader's (FindDwgReader), where scripts/setup installs both.
DwgWriterSetup FindDwgWriter();

// What the DWG writer's helper read back of the DWG it wrote, as DXF text:
// our DXF reader reads it as the DWG import would; false with the cause
// (DwgNotReadBack with what the import would say of the file, named shownAs)
// when it does not read. The meter, when given, is stepped up to 100 times
// and polled for Cancel (cad::UserBreak).
bool ReadBackDxf(const QByteArray& dxf, const QString& shownAs, cad::ProgressMeter* meter, FileProblem& problem);

// Runs the helper: the DXF file at dxfPath becomes the DWG written into the
// file at dwgPath, which must exist, and readBack what the helper read back
// of it. The meter, when given, is stepped while the helper runs, up to
// steps times (its Cancel kills the helper and throws cad::UserBreak).
// False with the cause in problem: node or the writer missing, the writer's
// own words, a full disk, a DWG that does not read back (named shownAs),
// the time limit.
bool WriteDwgFromDxf(const QString& dxfPath, const QString& dwgPath, const QString& shownAs,
                     const DwgWriterSetup& setup, cad::ProgressMeter* meter, int steps, QByteArray& readBack,
                     FileProblem& problem);
