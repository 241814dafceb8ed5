#pragma once
// The program's own DXF writer: an old-style DXF text file (HEADER with a
// few variables, TABLES with linetypes, layers and one text style, an empty
// BLOCKS section and ENTITIES) in which every drawing object writes its own
// entities, coordinates in drawing inches measured from the drawing's
// extents.
//
// Strings are in the code page the drawing's names and texts need, which
// $DWGCODEPAGE declares ("ANSI_1252" or "ANSI_932"). Saving goes to a temporary file beside the
// target, which replaces the target only when all of it was written: a
// failed save leaves the previous file as it was.

#include "platform/CString.h"
#include "platform/FileProblem.h"

#include <QString>

#include <span>
#include <string_view>
#include <vector>

class CFile;
class CSolvaneDoc;

// The drawing units (points) per DXF unit for a document unit code: the
// metric codes 0 to 3, the decimal-feet code 16386, and 72 for the others.
double DxfUnitsPerInch(int unitCode);
// The $DWGCODEPAGE value for a code page.
std::string_view DxfCodePageName(int codePage);

// Writes the document to path as DXF. The document's path, title and
// modified flag do not change. False with the cause in problem when the
// file could not be made or written (then nothing at path has changed): a
// cause of not found, bad path or denied access means the file could not be
// created ("Incorrect filename."), any other that writing it failed ("Failed
// to save document.").
bool WriteDXFFile(const CSolvaneDoc& doc, const QString& path, FileProblem& problem);
// Whether the bytes of a DXF file are read by our DXF reader, as every save
// checks the file it wrote before the file takes its name; false with the
// cause the import would give.
bool DXFReadsBack(std::span<const unsigned char> bytes, FileProblem& problem);

// The same into any file; throws CFileException on a write error and
// CInvalidArgException when the active layer names no layer.
void WriteDXF(const CSolvaneDoc& doc, CFile& file);

// What the file is written in, worked out once from the drawing: the code
// page its strings need (DxfChooseCodePage) and the layer names as the file
// writes them (DxfLayerNames), by layer index.
struct DxfFileForm {
    int codePage = 1252;
    std::vector<CString> layerNames;
};
DxfFileForm DxfFormOf(const CSolvaneDoc& doc);

// The sections, each writing complete groups.
void WriteDXFHeader(const CSolvaneDoc& doc, const DxfFileForm& form, CFile& file);
void WriteDXFTables(const CSolvaneDoc& doc, const DxfFileForm& form, CFile& file);
void WriteDXFLinetypeTable(const CSolvaneDoc& doc, CFile& file);
void WriteDXFLayerTable(const CSolvaneDoc& doc, const DxfFileForm& form, CFile& file);
void WriteDXFBlocks(const CSolvaneDoc& doc, CFile& file);
void WriteDXFEntities(const CSolvaneDoc& doc, const DxfFileForm& form, CFile& file);
