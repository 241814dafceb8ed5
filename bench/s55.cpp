// Writing and reading a .s55 drawing of 100,000 objects (lines, polygons,
// rectangles and circles) in memory, reported in MB/s of file, beside a
// plain copy of the same bytes as the baseline of this machine and run.

#include "FormatBenchmarks.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/S55File.h"
#include "platform/File.h"
#include "platform/FileProblem.h"

int main(int argc, char** argv)
{
    RegisterFileFormatBenchmarks({"S55",
                                  [](CSolvaneDoc& doc) {
                                      CMemFile file(0x100000);
                                      WriteS55(doc, file);
                                      return file.Detach();
                                  },
                                  [](CSolvaneDoc& doc, std::span<const BYTE> bytes) {
                                      FileProblem problem;
                                      return ReadS55(doc, bytes, false, problem);
                                  }});
    return RunBenchmarkProgram(argc, argv);
}
