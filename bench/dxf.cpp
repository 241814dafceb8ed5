// Writing a DXF file of 100,000 objects (lines, polygons, rectangles and
// circles) in memory, reported in MB/s of file, beside a plain copy of the
// same bytes as the baseline of this machine and run.

#include "FormatBenchmarks.h"
#include "document/SolvaneDoc.h"
#include "formats/dxf/DxfWriter.h"
#include "platform/File.h"

int main(int argc, char** argv)
{
    RegisterFileFormatBenchmarks({"Dxf",
                                  [](CSolvaneDoc& doc) {
                                      CMemFile file(0x100000);
                                      WriteDXF(doc, file);
                                      return file.Detach();
                                  },
                                  {}});
    return RunBenchmarkProgram(argc, argv);
}
