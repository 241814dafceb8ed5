#pragma once
// The resources of a classic drawing that hold tables rather than objects:
// the layer list (LAYI), the font names (FNUS), the palette (pltt), the
// dash table (DASH), the saved views (VIEW), and the .s55 drawings' own
// gradients (GRAD) and fill-item list (PCKI). Each is built in file order
// for the writer and parsed, checked against its size, for the reader.

#include "formats/classic/ClassicContainer.h"
#include "kernel/DashStyle.h"
#include "kernel/GradientPack.h"
#include "platform/CString.h"
#include "platform/Gdi.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ClassicReadContext;
class CSavedView;

// One layer of LAYI (34 bytes).
struct LayerInfoEntry {
    CString name;                  // system code page, at most 15 characters
    std::uint16_t flags = 0x2C;    // 0x01 active, 0x02 not hidden, 0x10 not greyed
    std::int16_t scaleIndex = 0;
    std::int16_t gridIndexLess1 = 0;
    std::uint32_t recordCount = 0;
    std::uint32_t offset = 0;      // of the layer's shape block in the file
    std::uint32_t length = 0;      // of the block, its count word included

    static constexpr std::size_t kSize = kLayerInfoEntrySize;
    static constexpr std::uint16_t kActive = 0x01;
    static constexpr std::uint16_t kShown = 0x02;
    static constexpr std::uint16_t kNotGreyed = 0x10;
    static constexpr std::uint16_t kAlways = 0x2C;
};

std::vector<BYTE> BuildLayerList(const std::vector<LayerInfoEntry>& layers);
std::vector<LayerInfoEntry> ParseLayerList(const ClassicResource& resource);

// FNUS: per font its number, the face name, "|" and the character set.
std::vector<BYTE> BuildFontNames(const std::vector<std::pair<CString, BYTE>>& fonts);
void ParseFontNames(const ClassicResource& resource, ClassicReadContext& context);

// pltt: the palette's entries, each component the byte times 256.
std::vector<BYTE> BuildPalette(const std::vector<PALETTEENTRY>& palette);
std::vector<PALETTEENTRY> ParsePalette(const ClassicResource& resource);

// DASH: the 16 dash records as they stand.
std::vector<BYTE> BuildDashTable(const DashTable& table);
DashTable ParseDashTable(const ClassicResource& resource);

// VIEW: name, shortcut, position and zoom of each saved view.
std::vector<BYTE> BuildSavedViews(const std::vector<CSavedView*>& views);
std::vector<std::unique_ptr<CSavedView>> ParseSavedViews(const ClassicResource& resource);

// GRAD, little-endian: the count, then each gradient as the gradients
// write themselves into .s55 drawings.
std::vector<BYTE> BuildGradients(const CGradientPack* gradients, int count);
std::vector<CGradientPack> ParseGradients(const ClassicResource& resource);

// PCKI, little-endian: the count, then per item its kind and the index of
// the table entry it names.
struct FillItemEntry {
    std::int32_t kind = 0;
    std::int32_t tableIndex = -1;
};
std::vector<BYTE> BuildFillItems(const std::vector<FillItemEntry>& items);
std::vector<FillItemEntry> ParseFillItems(const ClassicResource& resource);
