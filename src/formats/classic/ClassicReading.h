#pragma once
// The steps the .s55 and .vqd readers take alike: a record's information
// block, a layer's settings from its layer list entry, the vertex link
// resources, the links of a layer's objects and the field names after the
// last layer. Each throws ClassicFileDamaged at the first byte that does
// not fit.

#include "platform/CString.h"
#include "platform/FileProblem.h"
#include "platform/Gdi.h"
#include "platform/Win32.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

class CLayer;
class CLinkVertex;
class CSolvaneDoc;
class ClassicResourceBlock;
class CVQShape;
struct LayerInfoEntry;

// Runs the parse of a whole file, turning what it throws into the cause in
// problem (the byte of the damage where it is known); false then.
bool ParseClassicFile(const std::function<void()>& parse, FileProblem& problem);

// The file's palette when it has one; colours are read through it, or
// through the document's own palette when the file has none.
std::optional<std::vector<PALETTEENTRY>> ReadClassicPalette(const ClassicResourceBlock& block,
                                                            const CSolvaneDoc& doc,
                                                            std::vector<PALETTEENTRY>& readThrough);

// The information block at pos (its length word, then the fields as
// Pascal strings through the reader's character table), given to the
// object when there is one; pos moves past it.
void ReadClassicInfoBlock(std::span<const BYTE> file, std::size_t& pos, std::size_t end, CVQShape* object);

// The layer's name, grid, and whether it is greyed and shown, from its
// entry of the layer list.
void ApplyClassicLayerEntry(CLayer& layer, const LayerInfoEntry& entry);

// The vertex links of the link resources, numbered from the first link
// resource on until one is missing.
void ReadClassicLinkResources(const ClassicResourceBlock& block, std::vector<std::unique_ptr<CLinkVertex>>& links);

// Gives the layer the links (looked up by their objects' numbers, in file
// order) whose objects are among byNumber and whose vertex the object has;
// a link whose vertex is not there is dropped. Sets the layer's last link
// key.
void AttachClassicLinks(CLayer& layer, std::vector<std::unique_ptr<CLinkVertex>>& links,
                        const std::unordered_multimap<std::int32_t, std::size_t>& linksByNumber,
                        const std::unordered_map<std::int32_t, CVQShape*>& byNumber);

// The names of information fields 2 to 5, which follow the last layer's
// block.
std::array<CString, 4> ReadClassicFieldNames(std::span<const BYTE> file, const LayerInfoEntry& last,
                                             std::size_t dataEnd);
