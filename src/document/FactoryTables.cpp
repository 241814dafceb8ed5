/*
 * Holds the starting palette, patterns and gradients as compact constants and turns them into the
 * types that documents use. The palette, the packed patterns and the gradient data are each built
 * on first use and then shared by reference, while single bitmaps and gradients are made anew for
 * each call. Lookups by index answer an index out of range with an empty or zero result instead of
 * failing.
 */
#include "document/FactoryTables.h"

#include "platform/DibSection.h"

#include <vector>

namespace {

// Red, green and blue as 0xRRGGBB, entry 0 first.
constexpr std::array<std::uint32_t, kFactoryPaletteSize> kPaletteRgb = {
    0xFFFFFF, 0x000000, 0x7F7F7F, 0xDD0806, 0x008011, 0x0000D4,
    0x02ABEA, 0xF20884, 0xFCF305, 0xFF1B00, 0xFF3700, 0xFF5300,
    0xFF6F00, 0xFF8B00, 0xFFA700, 0xFFC300, 0xFFDF00, 0xFFFB00,
    0xE8FF00, 0xCCFF00, 0xB0FF00, 0x94FF00, 0x79FF00, 0x5DFF00,
    0x41FF00, 0x25FF00, 0x09FF00, 0x00FF12, 0x00FF2E, 0x00FF4A,
    0x00FF66, 0x00FF82, 0x00FF9E, 0x00FFBA, 0x00FFD6, 0x00FFF2,
    0x00F2FF, 0x00D6FF, 0x00BAFF, 0x009EFF, 0x0082FF, 0x0066FF,
    0x004AFF, 0x002EFF, 0x0012FF, 0x0900FF, 0x2500FF, 0x4100FF,
    0x5D00FF, 0x7800FF, 0x9400FF, 0xB000FF, 0xCC00FF, 0xE800FF,
    0xFF00FB, 0xFF00DF, 0xFF00C3, 0xFF00A7, 0xFF008B, 0xFF006F,
    0xFF0053, 0xFF0037, 0xFF001B, 0xFF0000, 0xC31500, 0xC32A00,
    0xC33F00, 0xC35500, 0xC36A00, 0xC37F00, 0xC39500, 0x3A3A3A,
    0x535353, 0x6D6D6D, 0x868686, 0xA0A0A0, 0xB9B9B9, 0xD2D2D2,
    0xEAEAEA, 0xCCCCCC, 0x999999, 0x878787, 0x00FFFF,
};

// Eight rows a pattern, the top row in the highest byte.
constexpr std::array<std::uint64_t, kFactoryPatternCount> kPatternRows = {
    0xFFFFFFFFFFFFFFFFull, 0x0000000000000000ull, 0xFFBFFBFFFFEFFFFEull, 0x7FBFDFEFF7FBFDFEull,
    0xFEFDFBF7EFDFBF7Full, 0xF7BDFF6FFBBFEFFEull, 0x1F8FC7E3F1F87C3Eull, 0x7CF8F1E3C78F1F3Eull,
    0x7FFFFFFFF7FFFFFFull, 0xFBD5BFDAFDAEDBBDull, 0xBBDDFF77BBDDFF77ull, 0xEEDDBBFFEEDDBBFFull,
    0x7FFFF7FF7FFFF7FFull, 0xB55B77AD7BC5BBEEull, 0x77BBDDEE77BBDDEEull, 0xEEDDBB77EEDDBB77ull,
    0x77FFDDFF77FFDDFFull, 0xB32DACD269A6B94Cull, 0x663399CC663399CCull, 0xCC993366CC993366ull,
    0x77DD77DD77DD77DDull, 0x2441124401544114ull, 0x33FFFFFFCCFFFFFFull, 0xFEFEEFEFFEFEEFEFull,
    0x55AA55AA55AA55AAull, 0x0842009004401001ull, 0xDFBF7FFFF7FBFDFFull, 0xBF5FFFFFFBF5FFFFull,
    0x8822882288228822ull, 0x7DBBC6BB7DFEFEFEull, 0x00FFFFFF00FFFFFFull, 0x7777777777777777ull,
    0x7EBDC3E7E7C3BD7Eull, 0x4ECFFCE4473FF372ull, 0x936D7D7DBBD7EFFFull, 0x007F7F7F007F7F7Full,
    0x7EBDDBE7EFDFBF7Full, 0x007F7F7F00F7F7F7ull, 0x7F7FBEC1F7F7EB1Cull, 0x0077777700777777ull,
    0x007F7F7F7F7F7F7Full, 0x40FF40404F4F4F4Full, 0x55FF7FFF77FF7FFFull, 0x55BB55EE55BB55EEull,
    0x7DBBD7EFD7BB7DFEull, 0xFFF7EBD5AAD5EBF7ull, 0xEFC7830183C7EFFFull, 0xEFDFAB5500FDFBF7ull,
    0x7F7F7F7F7F6B55AAull, 0xF7FBD5AA00BFDFEFull, 0x8876707088670707ull, 0x77EBDDBE77FF55FFull,
    0x881422418800AA00ull, 0xEFDDBF75BFDDEF75ull, 0x1022408A4022108Aull, 0x606F6F6006F6F606ull,
    0x0F87DBBD7CF8F5EEull, 0x017D011110D71011ull, 0x060399B060C0990Cull, 0x50A050A0F2F4F2F4ull,
    0x5FEEF5E3D7BB7D3Eull, 0x0F0F0F0FF0F0F0F0ull, 0x379BCDE66EDCB973ull, 0x3FFFFFFFFFF3EDDEull,
    0xFEFE7FBFDFDFBF7Full, 0x77BBDDEEEEDEBD7Bull, 0x0783C1E0EEDEBD7Bull, 0xE3CD8E0F071B3D7Eull,
    0x2793C9EC5EBE7DFAull, 0xF7EFEFC730F8FDFBull, 0x77AEDDAB77EBDDBEull,
};

struct Stop {
    double position;
    std::uint32_t color;   // the stored 32-bit colour value
};

// The number of stops differs, here from 3 to 9. Positions rise within 0 to 1 but need not reach
// either end: one gradient starts at 0.25, another stops at 0.9.
struct GradientData {
    bool radial;
    double angle;
    double centerX;
    double centerY;
    std::vector<Stop> stops;
};

const std::array<GradientData, kFactoryGradientCount>& factoryGradients()
{
    // A static inside the function is initialized on the first call, once even when several
    // threads arrive together, so the vectors cost nothing until a gradient is asked for.
    static const std::array<GradientData, kFactoryGradientCount> gradients = {{
        {false, -90, 0, 0,
         {{0.0, 0xFF05306A}, {0.125, 0xFF214C7E}, {0.25, 0xFF182846}, {0.375, 0xFF22578A},
          {0.5, 0xFF00215D}, {0.625, 0xFF00235B}, {0.75, 0xFF1B2B49}, {0.875, 0xFF123D7E},
          {1.0, 0xFF182846}}},
        {false, -90, 0, 0,
         {{0.0, 0xFFE6E3DE}, {0.2, 0xFFE5FDFF}, {0.5, 0xFFC1CDD6}, {0.75, 0xFFEEEDED},
          {1.0, 0xFFBBD5D8}}},
        {false, -90, 0, 0,
         {{0.0, 0xFFDEA800}, {0.2, 0xFF913333}, {0.4, 0xFF8813E9}, {0.6, 0xFF2E2DEB},
          {0.8, 0xFF2BE9FD}, {1.0, 0xFF549E00}}},
        {false, 0, 0, 0, {{0.0, 0xFF2EF4FF}, {0.5, 0xFF9435A5}, {1.0, 0xFF2821DA}}},
        {false, -90, 0, 0, {{0.0, 0xFF40D2B0}, {0.45, 0xFF00DFFF}, {0.9, 0xFF4FAA00}}},
        {true, 0, 0, 0,
         {{0.25, 0xFFE6BA00}, {0.6, 0xFFF4DC74}, {0.9, 0xFFFFF5CC}, {1.0, 0xFFFFFFFF}}},
        {true, 0, -0.25, -0.25,
         {{0.4, 0xFF2E2DEB}, {0.6, 0xFF6867F1}, {0.9, 0xFFB8B8F8}, {1.0, 0xFFFFFFFF}}},
        {false, 45, 0, 0,
         {{0.1, 0xFF131554}, {0.2, 0xFF27508D}, {0.4, 0xFF5295CB}, {0.55, 0xFFDBF2FF},
          {0.75, 0xFF89B1D7}, {0.9, 0xFF0D539C}}},
    }};
    return gradients;
}

} // namespace

const std::array<PALETTEENTRY, kFactoryPaletteSize>& FactoryPalette()
{
    static const std::array<PALETTEENTRY, kFactoryPaletteSize> palette = [] {
        std::array<PALETTEENTRY, kFactoryPaletteSize> out{};
        for (size_t i = 0; i < out.size(); ++i) {
            // The BYTE casts keep the low eight bits of each shift: entry 3, 0xDD0806, gives red
            // 0xDD, green 0x08 (cut from 0xDD08) and blue 0x06.
            const std::uint32_t rgb = kPaletteRgb[i];
            out[i] = PALETTEENTRY{BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb), 0};
        }
        return out;
    }();
    return palette;
}

// The 0 returned for a bad index is also the value of pattern 1, which is all black, so callers
// cannot use it to detect an error.
std::uint64_t FactoryPatternRows(int index)
{
    if (index < 0 || index >= kFactoryPatternCount)
        return 0;
    return kPatternRows[size_t(index)];
}

Dib FactoryPatternDib(int index)
{
    if (index < 0 || index >= kFactoryPatternCount)
        return Dib();
    Dib dib = Dib::Create(8, 8, 1);
    dib.colors[0] = RGBQUAD{0, 0, 0, 0};
    dib.colors[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
    const std::uint64_t rows = kPatternRows[size_t(index)];
    // Row 0 is shifted down by 56 bits and row 7 by none. For pattern 2, row 1 is 0xBF, binary
    // 10111111, so just its second pixel from the left is black. Eight pixels of one bit fill one
    // byte, so only the first byte of the scan line is set.
    for (int y = 0; y < 8; ++y)
        dib.ScanLine(y)[0] = BYTE(rows >> (8 * (7 - y)));
    return dib;
}

const std::array<FactoryPattern, kFactoryPatternCount>& FactoryPatterns()
{
    // The array is made with new and never deleted, so no static destructor frees the blocks at
    // exit while a document may still share them.
    static const auto* patterns = [] {
        auto* made = new std::array<FactoryPattern, kFactoryPatternCount>;
        for (int i = 0; i < kFactoryPatternCount; ++i) {
            // The packed block and the hash come from the same bitmap, so the hash matches the
            // pixels it stands for.
            const Dib dib = FactoryPatternDib(i);
            (*made)[size_t(i)].packed.SetFromDib(dib);
            (*made)[size_t(i)].hash = HashBitmapPixels(dib);
        }
        return made;
    }();
    return *patterns;
}

CGradientPack FactoryGradient(int index)
{
    CGradientPack gradient;
    if (index < 0 || index >= kFactoryGradientCount)
        return gradient;
    const GradientData& data = factoryGradients()[size_t(index)];
    gradient.m_bRadial = data.radial;
    gradient.m_angle = data.angle;
    gradient.m_centerX = data.centerX;
    gradient.m_centerY = data.centerY;
    // Positions and colours go into two parallel lists and must stay equally long: gradient 3
    // gives 0, 0.5 and 1 with three colours. The colour value is taken over whole, without the
    // byte splitting done for the palette.
    for (const Stop& stop : data.stops) {
        gradient.m_positions.push_back(stop.position);
        gradient.m_colors.push_back(COLORREF(stop.color));
    }
    return gradient;
}

// The dash styles are not kept here; a change to them belongs in the table that BuiltInDashTable
// returns.
const DashTable& FactoryDashTable()
{
    return BuiltInDashTable();
}
