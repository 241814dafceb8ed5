// Writing and reading a .vq60 drawing of 100,000 objects (lines, polygons,
// rectangles and circles) in memory, reported in MB/s of file, beside a
// plain copy of the same bytes as the baseline of this machine and run.

#include "FormatBenchmarks.h"
#include "document/SolvaneDoc.h"
#include "formats/vq60/VQ60File.h"
#include "platform/File.h"
#include "platform/FileProblem.h"

int main(int argc, char** argv)
{
    RegisterFileFormatBenchmarks({"VQ60",
                                  [](CSolvaneDoc& doc) {
                                      CMemFile file(0x100000);
                                      WriteVQ60(doc, file);
                                      return file.Detach();
                                  },
                                  [](CSolvaneDoc& doc, std::span<const BYTE> bytes) {
                                      FileProblem problem;
                                      return ReadVQ60(doc, bytes, problem);
                                  }});
    return RunBenchmarkProgram(argc, argv);
}
