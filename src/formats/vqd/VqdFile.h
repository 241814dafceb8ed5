#pragma once
// The classic .vqd drawings of the Tovrine drafting program (the container
// the .s55 drawings share) and the .osv drawings of another drafting
// program.
//
// .vqd: the classic container with a 506-byte header and 40-byte record
// heads. Writing goes to a temporary file beside the target, which replaces
// the target only when all of it was written, so a failed save leaves the
// old file as it was. A drawing holding an object the format cannot carry
// as it stands (a record longer than its 16-bit length, a kind without a
// record here) is refused with the cause, never written short. Reading takes
// the file as hostile: it is read whole and checked through before the
// document changes, and a refused file leaves the document as it was. A
// file that turns out to be a .s55 drawing goes to the .s55 reader.
//
// .osv: imported into a new drawing; little-endian and offset-based. Every
// offset, count and index is checked against the bytes there are.

#include "platform/FileProblem.h"
#include "platform/Win32.h"

#include <QString>

#include <span>

class CFile;
class CSolvaneDoc;

// Writes the drawing to path, and reads the file back (VQDReadsBack) before
// it takes the target's place; false with the cause in problem (nothing at
// path has changed then). The document's palette takes the colours the
// drawing uses and did not hold yet, as the format numbers colours by their
// palette entries.
bool WriteVQDFile(CSolvaneDoc& doc, const QString& path, FileProblem& problem);
// Whether the bytes of a .vqd file read back whole; false with the cause.
bool VQDReadsBack(std::span<const BYTE> bytes, FileProblem& problem);
// The same into any file; throws what the write meets (CFileException,
// ClassicWriteLimit, VqdKindUnknown).
void WriteVQD(CSolvaneDoc& doc, CFile& file);

// Reads a classic drawing into the document: a .vqd itself, a .s55 through
// its own reader, and one beginning with "VQ60" to the .vq60 reader. With removeLinks
// the vertex links are not read.
bool ReadVQDFile(CSolvaneDoc& doc, const QString& path, bool removeLinks, FileProblem& problem);
bool ReadVQD(CSolvaneDoc& doc, std::span<const BYTE> bytes, bool removeLinks, FileProblem& problem);

// Imports an .osv drawing into the new, empty document; false with the
// cause when the file is not one or does not hold together (the document
// is then left as it was).
bool ReadOSVFile(CSolvaneDoc& doc, const QString& path, FileProblem& problem);
bool ReadOSV(CSolvaneDoc& doc, std::span<const BYTE> bytes, FileProblem& problem);
