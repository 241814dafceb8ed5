#pragma once
// Whole .vq60 drawings, the current format of the Tovrine drafting program:
// the header, the section directory, the sections and one object block per
// layer.
//
// Writing goes to a temporary file beside the target, which takes the
// target's place only when all of it was written, so a failed save leaves
// the old file as it was. Reading takes the file as hostile: every count,
// length, offset and index is checked against the bytes there are before
// anything is allocated, the whole file is turned into objects before the
// document changes, and a refused file leaves the document as it was.

#include "kernel/FixedMath.h"
#include "platform/FileProblem.h"
#include "platform/Win32.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

class CFile;
struct FileEnds;
class CSolvaneDoc;
class CVQShape;
class VQ60Archive;

// Writes the drawing to path, and reads the file back (VQ60ReadsBack) before
// it takes the target's place; false with the cause in problem (nothing at
// path has changed then).
bool WriteVQ60File(CSolvaneDoc& doc, const QString& path, FileProblem& problem);
// Whether the bytes of a .vq60 file read back whole; false with the cause.
bool VQ60ReadsBack(std::span<const BYTE> bytes, FileProblem& problem);
// The same into any file; throws what the write meets.
void WriteVQ60(CSolvaneDoc& doc, CFile& file);

// Reads a .vq60 drawing into the document; false with the cause in problem,
// the document then as it was.
bool ReadVQ60File(CSolvaneDoc& doc, const QString& path, FileProblem& problem);
bool ReadVQ60(CSolvaneDoc& doc, std::span<const BYTE> bytes, FileProblem& problem);
// Whether a file's first bytes begin a .vq60 drawing: its magic, version
// and file type (false for fewer than 8 bytes).
bool IsVQ60FileStart(std::span<const BYTE> head);
// How many bytes from its start a .vq60 file takes, as far as what its
// reader has seen tells (platform/WholeFile.h): the header and directory;
// with those, the end of the furthest section; with the layer and bitmap
// tables too (read apart where they lie past the first bytes), the end of
// the furthest layer block or picture. Bytes past that are no part of the
// drawing. What cannot be told yet is left to the reader (a damaged table
// adds nothing). Nothing, with the cause in problem, for a file whose parts
// lie far apart with nothing between them.
std::optional<std::uint64_t> VQ60FileExtent(const FileEnds& ends, FileProblem& problem);

// The records of one object (and of its members), written through the
// archive; answers the number of records written.
int ExportVQ60Records(const CVQShape& shape, VQ60Archive& archive);

// The arc direction the reader derives from a three-point arc's points and
// from an elliptic arc's centre, start and end (1 or 2); the writer marks a
// record whose object runs the other way.
int VQ60ThreePointDirection(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2);
int VQ60EllipticDirection(const LongPoint& centre, const LongPoint& start, const LongPoint& end);

// What the object exports share while one drawing is written.
struct VQ60WriteState {
    // Ids come from a counter, never from addresses: the first id asked for
    // an object is kept for it.
    std::uint64_t Id(const CVQShape* shape)
    {
        const auto it = ids.find(shape);
        if (it != ids.end())
            return it->second;
        return ids.emplace(shape, ++counter).first->second;
    }
    std::map<const CVQShape*, std::uint64_t> ids;
    std::uint64_t counter = 0;
    // The group or compound outline whose members are being written, 0 at
    // layer level, and whether it is a compound outline.
    std::uint64_t parentId = 0;
    bool parentIsOutline = false;
    // The bitmaps of bitmap objects, in export order, copied.
    std::vector<const CVQShape*> bitmaps;
    // Objects made for the time of the write (a compound outline's edges).
    std::vector<CVQShape*> temporaries;
    ~VQ60WriteState();
};
