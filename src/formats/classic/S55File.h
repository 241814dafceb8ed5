#pragma once
// The program's own drawing format, .s55: a classic container with a
// 520-byte header, the layers' object records, the field names, the
// bitmaps, and the resources (layers, links, dashes, fonts, palette,
// patterns, gradients, fill items, saved views, reports).
//
// Writing goes to a temporary file beside the target, which replaces the
// target only when all of it was written: a failed save leaves the old
// file as it was. Reading takes the file as hostile: it is read whole and
// checked through before the document changes at all, and a file that
// does not hold together is refused with the byte where it stopped doing
// so.

#include "platform/FileProblem.h"
#include "platform/Win32.h"

#include <QString>

#include <span>

class CFile;
class CSolvaneDoc;

// Writes the drawing to path, and reads the file back (S55ReadsBack) before
// it takes the target's place; false with the cause in problem when the file
// could not be made or written (then nothing at path has changed). A cause
// of not found, bad path or denied access means the file could not be
// created ("Incorrect filename."), any other one that writing it failed
// ("Failed to save document."). The document's palette takes the colours
// the drawing uses and did not hold yet, as the format numbers colours by
// their palette entries.
bool WriteS55File(CSolvaneDoc& doc, const QString& path, FileProblem& problem);

// Whether the bytes of a .s55 file read back whole (every save checks the
// file it wrote so before the file takes its name); false with the cause.
bool S55ReadsBack(std::span<const BYTE> bytes, FileProblem& problem);

// The same into any file, for memory files; throws what the write meets
// (CFileException, ClassicWriteLimit, NativeKindUnknown).
void WriteS55(CSolvaneDoc& doc, CFile& file);

// Reads a .s55 drawing into the document, which a failed read leaves as it
// was; false with the cause in problem. With removeLinks the vertex links
// are not read.
bool ReadS55File(CSolvaneDoc& doc, const QString& path, bool removeLinks, FileProblem& problem);
// The same from the bytes of a file.
bool ReadS55(CSolvaneDoc& doc, std::span<const BYTE> bytes, bool removeLinks, FileProblem& problem);
