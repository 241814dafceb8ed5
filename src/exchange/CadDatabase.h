#pragma once
// A foreign CAD drawing in memory, as the import walks it: the header
// values it reads, the layer, line type and text
// style tables in file order, the blocks, and model space. Our DXF reader
// fills it; the DWG feed fills the same. Names are UTF-8 and compared
// without regard to ASCII case, as CAD programs compare them.
//
// CheckBudgets holds a filled database to the budgets of cad::Limits: a
// drawing that nests its inserted blocks too deep, inserts a block that
// contains itself, or would become too many objects is refused before
// anything of it is converted. Blocks that nothing in model space inserts
// are never expanded and not held to them.

#include "exchange/CadEntity.h"
#include "exchange/CadImport.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cad {

struct Linetype {
    std::string name;
    double patternLength = 0.0;
    // Each element's length: dashes positive, gaps negative, dots 0.
    std::vector<double> dashes;
    int DashCount() const { return int(dashes.size()); }
};

struct Layer {
    std::string name;
    std::int16_t colour = 7;    // the index, 1 .. 255, also while the layer is off
    std::int32_t trueColour = -1;   // a colour of its own (0xRRGGBB) in place of the index; -1 none
    bool off = false;
    bool frozen = false;
    bool locked = false;
    std::int32_t linetype = -1;   // position in Database::linetypes; -1 none (continuous)
    std::int16_t lineweight = kWeightDefault;
};

struct TextStyle {
    std::string name;
    std::string fontFile;
    std::string bigFontFile;
    // The TrueType face the style's extended data names, with its flags.
    std::string typeface;
    bool bold = false;
    bool italic = false;
    int pitchAndFamily = 0;
    double height = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
};

struct Block {
    std::string name;
    Point3 base;
    int flags = 0;
    std::vector<std::unique_ptr<Entity>> entities;
};

// A name table: positions by name, without regard to ASCII case.
class NameIndex {
public:
    std::optional<std::int32_t> Find(std::string_view name) const;
    // False when the name is already there (the first keeps it).
    bool Add(std::string_view name, std::int32_t position);
    void Clear() { m_map.clear(); }

private:
    std::unordered_map<std::string, std::int32_t> m_map;
};

class Database {
public:
    // ---- header
    std::string version;        // $ACADVER, e.g. "AC1009"
    std::string codePage;       // $DWGCODEPAGE as the file names it
    int insUnits = 0;           // $INSUNITS
    int measurement = -1;       // $MEASUREMENT; -1 absent
    bool hasExtents = false;    // $EXTMIN and $EXTMAX both given
    // Damage the reader found and read past (a DWG's checksums that do not
    // match, in its own words); empty when it reported none.
    std::string damage;
    // Objects of paper space (the layouts) that the drawing held and the
    // reader left out, viewports not counted.
    std::size_t paperSpaceObjects = 0;
    Point3 extMin;
    Point3 extMax;

    // ---- tables, in file order
    std::vector<Layer> layers;
    std::vector<Linetype> linetypes;
    std::vector<TextStyle> textStyles;
    std::vector<Block> blocks;
    std::vector<std::unique_ptr<Entity>> modelSpace;

    std::optional<std::int32_t> FindLayer(std::string_view name) const { return m_layerIndex.Find(name); }
    std::optional<std::int32_t> FindLinetype(std::string_view name) const { return m_linetypeIndex.Find(name); }
    std::optional<std::int32_t> FindTextStyle(std::string_view name) const { return m_styleIndex.Find(name); }
    std::optional<std::int32_t> FindBlock(std::string_view name) const { return m_blockIndex.Find(name); }

    // Appends a record and indexes its name; a name already in the table
    // gives the position of the record that has it, and the new one is
    // not added (a block is added all the same, found by its position
    // only).
    std::int32_t AddLayer(Layer layer);
    std::int32_t AddLinetype(Linetype linetype);
    std::int32_t AddTextStyle(TextStyle style);
    std::int32_t AddBlock(Block block);
    // The layer of that name, added (colour 7, continuous) when the table
    // has none: an entity may name a layer its file never lists.
    std::int32_t LayerFor(std::string_view name);
    // Layer "0" first, as in every drawing of a CAD program: added when the
    // file has none, moved to the front when it is elsewhere (entities'
    // layer positions follow).
    void PutLayerZeroFirst();

    // The box of a block's contents in the block's own coordinates; false
    // when nothing in it has one. Each block's box is worked out once and
    // kept (AddBlock forgets them all), so that a block inserted many times
    // inside others costs its contents once. A block met again while its
    // own box is being worked out (it contains itself), or nested deeper
    // than the budget's nesting, adds nothing: only blocks the import
    // expands are held to the budgets, and a dimension's block is not one.
    bool BlockBox(std::int32_t block, Extents& out) const;

    // The name of the line type an entity names: "BYLAYER", "BYBLOCK" or
    // the table's name.
    std::string_view LinetypeName(std::int32_t linetype) const;

    // Holds the drawing to the budgets; throws ImportError when it is
    // beyond one. Also gives how many objects model space becomes.
    std::uint64_t CheckBudgets(const Limits& limits) const;

private:
    bool BlockBoxAt(std::int32_t block, Extents& out, int depth) const;

    NameIndex m_layerIndex;
    NameIndex m_linetypeIndex;
    NameIndex m_styleIndex;
    NameIndex m_blockIndex;
    // BlockBox's answers by block: not yet asked, being worked out, none, or
    // the box in m_blockBoxes.
    enum class BoxState : std::uint8_t { Unknown, Open, None, Known };
    mutable std::vector<BoxState> m_boxStates;
    mutable std::vector<Extents> m_blockBoxes;
};

} // namespace cad
