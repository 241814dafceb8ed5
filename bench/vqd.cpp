// Writing and reading a .vqd drawing of 100,000 objects (lines, polygons,
// rectangles and circles) in memory, reported in MB/s of file, beside a
// plain copy of the same bytes as the baseline of this machine and run.

#include "FormatBenchmarks.h"
#include "formats/vqd/VqdFile.h"
#include "platform/File.h"
#include "platform/FileProblem.h"

int main(int argc, char** argv)
{
    RegisterFileFormatBenchmarks({"VQD",
                                  [](CSolvaneDoc& doc) {
                                      CMemFile file(0x100000);
                                      WriteVQD(doc, file);
                                      return file.Detach();
                                  },
                                  [](CSolvaneDoc& doc, std::span<const BYTE> bytes) {
                                      FileProblem problem;
                                      return ReadVQD(doc, bytes, false, problem);
                                  }});
    return RunBenchmarkProgram(argc, argv);
}
