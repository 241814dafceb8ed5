/*
 * Builds a cad::Database from the bytes of an ASCII or binary DXF drawing. ReadDxf first looks at
 * how the data starts, then a DxfReader used for one drawing goes from section to section; inside
 * a section the pairs come through Next, which also moves the meter. ReadObject gathers an
 * object's pairs into a list, and the reading methods turn that list into layers, linetypes,
 * styles, blocks and entities. Block names, and the linetypes of layers, may be used before they
 * are defined, so they are noted while reading and resolved after the last section, before the
 * budgets are checked. Whatever goes wrong leaves as an exception, so a caller gets a whole
 * database or none.
 */
#include "exchange/DxfReader.h"

#include "exchange/DxfTextDecoder.h"
#include "exchange/DxfTokenizer.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using cad::ImportError;
using Cause = cad::ImportError::Cause;

// Multiplies an angle in degrees to give radians: 180 becomes pi.
constexpr double kDegrees = std::numbers::pi / 180.0;

// Trims blanks from both ends, since writers pad group values, and a carriage return from the
// back, where a CR LF line leaves it. The result is a view into the same characters, so it lasts
// no longer than what it was cut from.
std::string_view Keyword(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Brings a value of the file into 16 bits by holding it at the nearest end of the range: 70000
// becomes 32767, where a plain cast would wrap it round to 4464.
std::int16_t ClampInt16(std::int64_t v)
{
    return std::int16_t(std::clamp<std::int64_t>(v, -32768, 32767));
}

// The same for 32 bits, used for the rows and columns of a multiple insert, so that a huge count
// stays huge and cannot wrap to a small or negative one before the budgets see it.
std::int32_t ClampInt32(std::int64_t v)
{
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A point whose x, y and z come in three groups of codes c, c + 10, c + 20.
struct PointSlot {
    // Written through while the pairs are visited, so it must outlive the visit. Targets inside an
    // entity stay put when its unique_ptr is moved, because the entity itself is on the heap.
    cad::Point3* target;
    int code;   // the x code
};

// The entity types the database has a class for, by their DXF names.
cad::EntityType OtherTypeOf(std::string_view name)
{
    // Built on the first call. The keys are views of string literals, which live as long as the
    // program, so no strings are copied.
    static const std::unordered_map<std::string_view, cad::EntityType> types = {
        {"RAY", cad::EntityType::Ray},
        {"XLINE", cad::EntityType::Xline},
        {"REGION", cad::EntityType::Region},
        {"HATCH", cad::EntityType::Hatch},
        {"IMAGE", cad::EntityType::Image},
        {"TOLERANCE", cad::EntityType::Tolerance},
        {"3DSOLID", cad::EntityType::Solid3d},
        {"OLEFRAME", cad::EntityType::OleFrame},
        {"OLE2FRAME", cad::EntityType::OleFrame},
        {"BODY", cad::EntityType::Body},
        {"MLINE", cad::EntityType::Mline},
        {"VIEWPORT", cad::EntityType::Viewport},
    };
    // The match is exact and in capitals. A type not listed is no error: it becomes Other, and
    // MakeEntity keeps its DXF name beside it.
    const auto it = types.find(name);
    return it == types.end() ? cad::EntityType::Other : it->second;
}

// Holds the state of reading one drawing: the tokenizer's place in the data, the database being
// filled, the pair lists that are used again and again, and the names still to be resolved. Read
// hands the database away at its end, so an object of this class reads one drawing and is then
// spent.
class DxfReader {
public:
    // The meter may be null. This class calls nothing on it but MeterProgress, so starting,
    // stopping and setting its limit (100 steps at most come from here) are the caller's part.
    DxfReader(std::span<const unsigned char> bytes, const cad::Limits& limits, cad::ProgressMeter* meter)
        : m_tok(bytes, limits), m_limits(limits), m_meter(meter), m_db(std::make_unique<cad::Database>())
    {
        // At least 1: data of fewer than 100 bytes would otherwise give a step of 0, and the loop
        // in Step would never get past the current position.
        m_stepBytes = std::max<std::size_t>(bytes.size() / 100, 1);
        m_nextStep = m_stepBytes;
        m_groups.reserve(kObjectPairs);
    }

    std::unique_ptr<cad::Database> Read();

private:
    using Groups = std::vector<DxfPair>;
    // Room a pair list starts with: more than most objects hold, so that
    // reading them does not grow the list pair by pair.
    static constexpr std::size_t kObjectPairs = 64;

    // The next pair; the file must go on (it has not reached "EOF").
    DxfPair Next();
    // The pairs of one object up to the next pair of code 0, which is left
    // to be read next.
    void ReadObject(Groups& out);
    // Reports the pair at which the structure broke, by its line or byte offset.
    [[noreturn]] void Damaged(const DxfPair& g) const { Fail(Cause::Damaged, g.where); }
    // Throws, so callers need no return after it. A where of 0 means the place is not known, as
    // when the data simply runs out.
    [[noreturn]] void Fail(Cause cause, std::uint64_t where) const
    {
        throw ImportError(cause, {}, where, m_tok.WhereIsLine());
    }
    // A count that cannot fit what is left of the file, at pairs pairs an item.
    void CheckCount(const DxfPair& g, std::int64_t count, std::size_t pairs) const;
    void Step();

    void ReadHeader();
    void ReadTables();
    void ReadLayer(const Groups& groups);
    void ReadLinetype(const Groups& groups);
    void ReadStyle(const Groups& groups);
    void ReadBlocks();
    void SkipSection();
    // Entities up to the pair of code 0 with an end keyword (ENDSEC, ENDBLK),
    // which is returned.
    std::string_view ReadEntities(std::vector<std::unique_ptr<cad::Entity>>& out, bool modelSpace);
    // One entity of the type; null for one that is left out (paper space,
    // a stray SEQEND). Reads the vertices and attributes that follow it.
    std::unique_ptr<cad::Entity> ReadEntity(std::string_view type, bool& paperSpace);

    // Decodes with the code page and UTF-8 setting known at this moment, so the HEADER section has
    // to be read before the names and texts that depend on it.
    std::string Text(const DxfPair& g, bool multiline = false) const { return m_dec.Decode(g.text, multiline); }
    std::uint64_t Handle(const DxfPair& g) const;
    // The common properties of every entity; true when the group was one.
    bool Common(cad::Entity& e, const DxfPair& g, bool& paperSpace);
    // Sets the x, y or z of a point slot.
    static bool SetPoint(std::span<const PointSlot> parts, const DxfPair& g);
    // A list of points whose x code (xCode) starts the next point and whose
    // y and z codes (xCode + 10, + 20) complete it.
    static bool AddToPoints(std::vector<cad::Point3>& points, int xCode, const DxfPair& g);
    void CountEntity(const DxfPair& g);

    std::unique_ptr<cad::Entity> MakeEntity(std::string_view type, const Groups& groups, bool& paperSpace);

    // A pair list of the next nesting level (an entity, then the attributes
    // or vertices it reads), held while the object is read. The lists stay
    // from object to object, so reading an object allocates nothing once
    // they have grown.
    class LevelGroups {
    public:
        // Takes the first list not in use, making a new one when all are taken. The lists are
        // handed out as a stack: the destructor just lowers the count, so the objects of this
        // class must be destroyed in the reverse order of their making, which local variables do.
        explicit LevelGroups(DxfReader& reader) : m_reader(reader)
        {
            // Happens when a nesting depth is reached for the first time; later objects at that
            // depth find a list that already has its room.
            if (reader.m_levelsInUse == reader.m_levels.size())
                reader.m_levels.emplace_back().reserve(kObjectPairs);
            // The pointer stays good when a deeper level adds a list, because adding at the end of
            // a deque moves none of its elements.
            m_groups = &reader.m_levels[reader.m_levelsInUse++];
        }
        ~LevelGroups() { --m_reader.m_levelsInUse; }
        LevelGroups(const LevelGroups&) = delete;
        LevelGroups& operator=(const LevelGroups&) = delete;
        Groups& groups() const { return *m_groups; }

    private:
        DxfReader& m_reader;
        Groups* m_groups;
    };
    void ReadVertices(cad::Entity& polyline, double elevation, const cad::Vector3& normal, double startWidth,
                      double endWidth);
    void ReadAttributes(cad::BlockReference& ref);

    DxfTokenizer m_tok;
    cad::Limits m_limits;
    cad::ProgressMeter* m_meter;
    // Owned here until Read returns it; if an exception ends the reading, it goes with the reader
    // and takes the half-built drawing along.
    std::unique_ptr<cad::Database> m_db;
    DxfTextDecoder m_dec;
    std::size_t m_stepBytes = 1;
    // The position in the data at which the meter moves next.
    std::size_t m_nextStep = 1;
    // Steps already sent to the meter, held to 100. Since the step size is rounded down, there can
    // be more marks than that: 250 bytes give steps of 2 bytes and 125 marks.
    int m_steps = 0;
    std::uint64_t m_entitiesRead = 0;
    // The list for table heads, table records, block heads and the pairs of ENDBLK. Entities use
    // m_levels instead, so reading a block's contents does not touch this one.
    Groups m_groups;
    std::deque<Groups> m_levels;   // a deque: the lists in use never move
    // How many lists at the front of m_levels are taken; it is also the index of the next free
    // one.
    std::size_t m_levelsInUse = 0;
    // Names resolved once every table and block has been read.
    std::vector<std::pair<cad::BlockReference*, std::string>> m_blockNames;
    // The pointers do not own. They stay good while the vectors of entities grow, as those move
    // unique_ptrs and not the entities. An entity that is dropped must have its entry removed,
    // which ReadEntities does.
    std::vector<std::pair<cad::Dimension*, std::string>> m_dimensionBlocks;
    // Holds positions in m_db->layers and not pointers, because the layers can move in memory
    // while more are added.
    std::vector<std::pair<std::size_t, std::string>> m_layerLinetypes;
};

// Used wherever the structure promises another pair, so that running out of data is an error here
// and callers need not test for it. It may also throw UserBreak, by way of the meter.
DxfPair DxfReader::Next()
{
    DxfPair g;
    if (!m_tok.Next(g))
        Fail(Cause::Truncated, 0);
    if (m_tok.Position() >= m_nextStep)
        Step();
    return g;
}

// Loops because one long pair can pass several marks. With 1,000 bytes the step is 10; a pair that
// takes the position from 5 to 40 passes 10, 20, 30 and 40 and moves the meter four times.
void DxfReader::Step()
{
    while (m_tok.Position() >= m_nextStep) {
        // Moved on even without a meter or after the hundredth step, since the loop ends only when
        // the mark lies beyond the position.
        m_nextStep += m_stepBytes;
        if (m_meter && m_steps < 100) {
            ++m_steps;
            m_meter->MeterProgress();
        }
    }
}

// Collects pairs until the next code 0 and gives that pair back to the tokenizer, so the caller's
// next call to Next sees the start of the following object. An object without pairs leaves an
// empty list.
void DxfReader::ReadObject(Groups& out)
{
    // Empties the list but keeps its memory, which is what makes reusing the lists worthwhile.
    out.clear();
    for (;;) {
        DxfPair g = Next();
        if (g.code == 0) {
            m_tok.PushBack(g);
            return;
        }
        out.push_back(g);
    }
}

// Refuses a count that the rest of the data cannot hold. With 600 bytes left, 2 pairs an item and
// a smallest pair of, say, 4 bytes, at most 600 / 8 = 75 items fit, so 76 is refused. The count is
// used for nothing else: the lists grow by the pairs that are really there. The number of pairs an
// item must not be 0, as it divides.
void DxfReader::CheckCount(const DxfPair& g, std::int64_t count, std::size_t pairs) const
{
    // Has to come first: cast to unsigned below, a negative count would turn into an enormous one
    // and be reported under the wrong cause.
    if (count < 0)
        Damaged(g);
    const std::size_t most = m_tok.RemainingAfter(g) / (pairs * m_tok.MinPairSize());
    if (std::uint64_t(count) > most)
        Fail(Cause::CountTooLarge, g.where);
}

// Called for each entity, polyline vertex and attribute before its pairs are read, including those
// that are dropped later. With the default limit the 2,000,000th passes and the next one is
// refused.
void DxfReader::CountEntity(const DxfPair& g)
{
    // Each entity takes bytes of the file, so this bounds what reading
    // allocates long before memory runs short; the budget after reading
    // also counts what blocks multiply.
    if (++m_entitiesRead > m_limits.maxEntities)
        throw ImportError(Cause::TooManyEntities, std::to_string(m_limits.maxEntities), g.where,
                          m_tok.WhereIsLine());
}

// Reads a handle as hexadecimal digits without a prefix: "1F" gives 31. An empty text, a leftover
// character as in "1G", or a value beyond 64 bits counts as damage.
std::uint64_t DxfReader::Handle(const DxfPair& g) const
{
    const std::string_view text = Keyword(g.text);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        Damaged(g);
    return value;
}

// Walks the top level, where only comments, SECTION and EOF may stand, and then ties up the names.
// The sections may come in any order as far as block references are concerned.
std::unique_ptr<cad::Database> DxfReader::Read()
{
    bool ended = false;
    for (;;) {
        DxfPair g;
        // Asks the tokenizer directly, so the end of the data leaves the loop and is judged below
        // by whether EOF was seen.
        if (!m_tok.Next(g))
            break;
        // Comments are passed over here, between sections.
        if (g.code == 999)
            continue;
        if (g.code != 0)
            Damaged(g);
        const std::string_view keyword = Keyword(g.text);
        if (keyword == "EOF") {
            // Reading stops at this marker; bytes after it are not looked at.
            ended = true;
            break;
        }
        if (keyword != "SECTION")
            Damaged(g);
        DxfPair name = Next();
        if (name.code != 2)
            Damaged(name);
        const std::string_view section = Keyword(name.text);
        if (section == "HEADER")
            ReadHeader();
        else if (section == "TABLES")
            ReadTables();
        else if (section == "BLOCKS")
            ReadBlocks();
        else if (section == "ENTITIES") {
            // ENDBLK also ends ReadEntities, but it has no place in this section. The damage is
            // reported at the section's name.
            if (ReadEntities(m_db->modelSpace, true) != "ENDSEC")
                Damaged(name);
        } else
            SkipSection();
    }
    // Data without its EOF marker is refused even when each section in it was complete, as there
    // is no telling what was cut off.
    if (!ended)
        Fail(Cause::Truncated, 0);

    // Names that tables and blocks resolve.
    for (auto& [ref, name] : m_blockNames)
        ref->block = m_db->FindBlock(name).value_or(-1);
    // As with inserts above, a name that no block has gives -1 and the dimension is kept.
    for (auto& [dimension, name] : m_dimensionBlocks)
        dimension->block = m_db->FindBlock(name).value_or(-1);
    // Works with the positions the layers had when they were added, so it must run before anything
    // changes their order.
    for (auto& [layer, name] : m_layerLinetypes) {
        const auto found = m_db->FindLinetype(name);
        m_db->layers[layer].linetype = found ? *found : -1;
    }
    m_db->PutLayerZeroFirst();
    // Comes after the names are resolved, because the budgets for nesting and copies concern
    // blocks within blocks, and those are linked only by the loops above.
    m_db->CheckBudgets(m_limits);
    // The move is needed: a member is not moved by a plain return, and a unique_ptr cannot be
    // copied.
    return std::move(m_db);
}

// Passes over a section that nothing is taken from, without checking its structure. If its ENDSEC
// never comes, Next ends the reading as truncated.
void DxfReader::SkipSection()
{
    for (;;) {
        const DxfPair g = Next();
        if (g.code == 0 && Keyword(g.text) == "ENDSEC")
            return;
    }
}

// A pair of code 9 names a variable, and the pairs after it are its values until the next 9. Hence
// the name is remembered from one round to the next, and both name and code must match before a
// value is taken.
void DxfReader::ReadHeader()
{
    std::string variable;
    bool minSeen = false;
    bool maxSeen = false;
    for (;;) {
        const DxfPair g = Next();
        if (g.code == 0) {
            if (Keyword(g.text) != "ENDSEC")
                Damaged(g);
            break;
        }
        if (g.code == 9) {
            variable = std::string(Keyword(g.text));
            continue;
        }
        if (variable == "$ACADVER" && g.code == 1) {
            // The versions are compared as text, which works because they have the same form and
            // length: "AC1015" sorts before "AC1021" and "AC1032" after it.
            m_db->version = std::string(Keyword(g.text));
            // AutoCAD 2007 (AC1021) and later write UTF-8.
            m_dec.SetUtf8(m_db->version >= "AC1021");
        } else if (variable == "$DWGCODEPAGE" && g.code == 3) {
            m_db->codePage = std::string(Keyword(g.text));
            // Remembered across SetCodePage and set again afterwards, so that naming a code page
            // cannot switch off UTF-8 in a newer drawing: AC1027 with ANSI_1252 still decodes as
            // UTF-8.
            const bool utf8 = m_dec.IsUtf8();
            m_dec.SetCodePage(m_db->codePage);
            if (utf8)
                m_dec.SetUtf8(true);
        } else if (variable == "$INSUNITS" && g.code == 70) {
            m_db->insUnits = int(ClampInt16(g.integer));
        } else if (variable == "$MEASUREMENT" && g.code == 70) {
            m_db->measurement = int(ClampInt16(g.integer));
        } else if (variable == "$EXTMIN" || variable == "$EXTMAX") {
            // The two corners share this branch; the flag chooses both the point to fill and the
            // mark that it was seen.
            const bool min = variable == "$EXTMIN";
            cad::Point3& p = min ? m_db->extMin : m_db->extMax;
            if (g.code == 10)
                p.x = g.real;
            else if (g.code == 20)
                p.y = g.real;
            else if (g.code == 30)
                p.z = g.real;
            (min ? minSeen : maxSeen) = true;
        }
    }
    // One corner alone gives no extents.
    m_db->hasExtents = minSeen && maxSeen;
}

// Goes through the tables and, within each, through its records. Layers, linetypes and text styles
// are kept; the records of other tables are read past.
void DxfReader::ReadTables()
{
    for (;;) {
        DxfPair g = Next();
        if (g.code != 0)
            Damaged(g);
        const std::string_view keyword = Keyword(g.text);
        if (keyword == "ENDSEC")
            return;
        if (keyword != "TABLE")
            Damaged(g);
        // The table's own pairs: its name, handle, count.
        ReadObject(m_groups);
        // A copy, because the list it comes from is filled anew by the first record below. A table
        // without a name keeps this empty, and its records are then read past.
        std::string table;
        for (const DxfPair& t : m_groups) {
            if (t.code == 2) {
                table = std::string(Keyword(t.text));
                break;
            }
        }
        for (;;) {
            const DxfPair record = Next();
            if (record.code != 0)
                Damaged(record);
            const std::string_view type = Keyword(record.text);
            if (type == "ENDTAB")
                break;
            // Any of these means that ENDTAB is missing. Going on would take the next table or
            // section for records of this one.
            if (type == "ENDSEC" || type == "EOF" || type == "TABLE")
                Damaged(record);
            ReadObject(m_groups);
            // The record must fit the table it stands in as well as have the right type. The three
            // methods only look at the list and read nothing further from the data, so the shared
            // list holds still for them.
            if (table == "LAYER" && type == "LAYER")
                ReadLayer(m_groups);
            else if (table == "LTYPE" && type == "LTYPE")
                ReadLinetype(m_groups);
            else if (table == "STYLE" && type == "STYLE")
                ReadStyle(m_groups);
        }
    }
}

// Turns one record into a layer. The linetype is kept aside as a name, since the table of
// linetypes may come later.
void DxfReader::ReadLayer(const Groups& groups)
{
    cad::Layer layer;
    std::string linetype;
    bool named = false;
    for (const DxfPair& g : groups) {
        // Extended data starts here. It belongs to other applications and would be mistaken for
        // the layer's own values.
        if (g.code == 1001)
            break;
        switch (g.code) {
        case 2:
            layer.name = Text(g);
            named = true;
            break;
        case 62: {
            const std::int64_t c = g.integer;
            // The sign carries the on or off state and the rest is the colour: -3 is colour 3 on a
            // layer that is off.
            layer.off = c < 0;
            const std::int64_t index = c < 0 ? -c : c;
            // A layer needs a real colour, so 0 and 256, which mean something only on an entity,
            // become 7, as does anything above 255.
            layer.colour = (index >= 1 && index <= 255) ? std::int16_t(index) : std::int16_t(7);
            break;
        }
        case 420:
            // Keeps the 24 bits of red, green and blue and drops what a writer may have put above
            // them.
            layer.trueColour = std::int32_t(g.integer & 0xFFFFFF);
            break;
        case 70:
            // Bit 1 freezes and bit 4 locks: a value of 5 does both, 1 freezes only.
            layer.frozen = (g.integer & 1) != 0;
            layer.locked = (g.integer & 4) != 0;
            break;
        case 6:
            linetype = Text(g);
            break;
        case 370:
            layer.lineweight = ClampInt16(g.integer);
            break;
        default:
            break;
        }
    }
    // Without a name nothing could refer to the layer, so it is dropped without an error.
    if (!named)
        return;
    // Taken before AddLayer to tell a new layer from a known one. With 5 layers, an answer of 5
    // means that it was appended; an answer of 2 means an existing layer, which keeps the linetype
    // already noted for it.
    const std::size_t count = m_db->layers.size();
    const std::int32_t at = m_db->AddLayer(std::move(layer));
    if (std::size_t(at) == count && !linetype.empty())
        m_layerLinetypes.emplace_back(std::size_t(at), std::move(linetype));
}

// Turns one record into a linetype, with its dash lengths in the order of the file. A record
// without a name is dropped.
void DxfReader::ReadLinetype(const Groups& groups)
{
    cad::Linetype linetype;
    bool named = false;
    for (const DxfPair& g : groups) {
        if (g.code == 1001)
            break;
        switch (g.code) {
        case 2:
            linetype.name = Text(g);
            named = true;
            break;
        case 40:
            linetype.patternLength = g.real;
            break;
        case 73:
            // Checked for size only; the list of dashes grows by the 49s that follow, whatever
            // this says.
            CheckCount(g, g.integer, 1);
            break;
        case 49:
            linetype.dashes.push_back(g.real);
            break;
        default:
            break;
        }
    }
    if (named)
        m_db->AddLinetype(std::move(linetype));
}

// Turns one record into a text style. Unlike the other records, this one is read beyond 1001,
// because flags of its typeface stand in the extended data of one application.
void DxfReader::ReadStyle(const Groups& groups)
{
    cad::TextStyle style;
    bool named = false;
    bool acadData = false;
    for (const DxfPair& g : groups) {
        if (g.code == 1001) {
            // Set anew at each application name, so the data of an application after ACAD is not
            // taken for its own.
            acadData = Keyword(g.text) == "ACAD";
            continue;
        }
        if (g.code > 1001) {
            // The extended data of the ACAD application: the typeface and its flags.
            if (acadData && g.code == 1000 && style.typeface.empty())
                style.typeface = Text(g);
            else if (acadData && g.code == 1071) {
                // One number holds three things. For 0x03000022 the low byte gives 0x22, or 34,
                // for pitch and family, and the two bits at the top give italic and bold.
                style.pitchAndFamily = int(g.integer & 0xFF);
                style.italic = (g.integer & 0x1000000) != 0;
                style.bold = (g.integer & 0x2000000) != 0;
            }
            continue;
        }
        switch (g.code) {
        case 2:
            style.name = Text(g);
            named = true;
            break;
        case 3:
            style.fontFile = Text(g);
            break;
        case 4:
            style.bigFontFile = Text(g);
            break;
        case 40:
            style.height = g.real;
            break;
        case 41:
            style.widthFactor = g.real;
            break;
        case 50:
            style.oblique = g.real * kDegrees;
            break;
        default:
            break;
        }
    }
    if (named)
        m_db->AddTextStyle(std::move(style));
}

// Reads each block in three parts: the pairs of its head, its entities up to ENDBLK, and the pairs
// of the ENDBLK itself. The shared list serves the first and the last, which is fine as the head
// has been used up by then.
void DxfReader::ReadBlocks()
{
    for (;;) {
        DxfPair g = Next();
        if (g.code != 0)
            Damaged(g);
        const std::string_view keyword = Keyword(g.text);
        if (keyword == "ENDSEC")
            return;
        if (keyword != "BLOCK")
            Damaged(g);
        ReadObject(m_groups);
        cad::Block block;
        bool named = false;
        for (const DxfPair& b : m_groups) {
            if (b.code == 1001)
                break;
            switch (b.code) {
            case 2:
                block.name = Text(b);
                named = true;
                break;
            case 3:
                // Code 3 repeats the name and serves only while no code 2 has been seen; a code 2
                // that comes later still replaces it.
                if (!named)
                    block.name = Text(b);
                break;
            case 10:
                block.base.x = b.real;
                break;
            case 20:
                block.base.y = b.real;
                break;
            case 30:
                block.base.z = b.real;
                break;
            case 70:
                block.flags = int(b.integer);
                break;
            default:
                break;
            }
        }
        // Passing false keeps entities marked as paper space, because a block belongs to neither
        // space. An end other than ENDBLK is reported at the start of the block.
        if (ReadEntities(block.entities, false) != "ENDBLK")
            Damaged(g);
        // The ENDBLK's own pairs.
        ReadObject(m_groups);
        // The block goes in after it has been read to its end. Moving it moves the owning pointers
        // and not the entities, so the pointers noted for resolving names still point to them.
        m_db->AddBlock(std::move(block));
    }
}

// Reads entities until ENDSEC or ENDBLK and returns which of the two it was, so that each caller
// can refuse the wrong one. Vertices and attributes do not show up here when they follow their
// owner, as ReadEntity has then taken them already.
std::string_view DxfReader::ReadEntities(std::vector<std::unique_ptr<cad::Entity>>& out, bool modelSpace)
{
    for (;;) {
        const DxfPair g = Next();
        if (g.code != 0)
            Damaged(g);
        const std::string_view type = Keyword(g.text);
        if (type == "ENDSEC" || type == "ENDBLK")
            return type;
        // These cannot stand among entities: the closing keyword must have been lost.
        if (type == "EOF" || type == "SECTION" || type == "BLOCK")
            Damaged(g);
        // Counted before it is read, so a refused entity costs no memory.
        CountEntity(g);
        bool paperSpace = false;
        // The lengths of both name lists before this entity. One that is left out is destroyed at
        // the end of this round, and the lists are cut back so that Read does not write through a
        // pointer to it.
        const std::size_t blockNames = m_blockNames.size();
        const std::size_t dimensionBlocks = m_dimensionBlocks.size();
        std::unique_ptr<cad::Entity> e = ReadEntity(type, paperSpace);
        if (e && !(modelSpace && paperSpace)) {
            out.push_back(std::move(e));
        } else {
            // Paper space is left out, and said to be; its viewports are
            // views of the drawing, nothing of their own.
            if (e && paperSpace && e->Type() != cad::EntityType::Viewport)
                ++m_db->paperSpaceObjects;
            // An entity left out names no block any more.
            m_blockNames.resize(blockNames);
            m_dimensionBlocks.resize(dimensionBlocks);
        }
    }
}

// Holds a pair list of its own until MakeEntity is done. That matters for polylines and inserts,
// which read further objects while their own pairs are still in use; those objects get the next
// list.
std::unique_ptr<cad::Entity> DxfReader::ReadEntity(std::string_view type, bool& paperSpace)
{
    const LevelGroups level(*this);
    ReadObject(level.groups());
    return MakeEntity(type, level.groups(), paperSpace);
}

// Gives the value to the slot whose x, y or z code matches and tells whether there was one. A slot
// of code 11 takes 11, 21 and 31; one of code 210 takes 210, 220 and 230.
bool DxfReader::SetPoint(std::span<const PointSlot> parts, const DxfPair& g)
{
    for (const PointSlot& s : parts) {
        if (g.code == s.code)
            s.target->x = g.real;
        else if (g.code == s.code + 10)
            s.target->y = g.real;
        else if (g.code == s.code + 20)
            s.target->z = g.real;
        else
            continue;
        return true;
    }
    return false;
}

// Tells whether the pair belonged to the list. With xCode 10, the pairs 10=1, 20=2, 10=5, 20=6
// make the points (1, 2, 0) and (5, 6, 0).
bool DxfReader::AddToPoints(std::vector<cad::Point3>& points, int xCode, const DxfPair& g)
{
    if (g.code == xCode) {
        points.push_back({g.real, 0.0, 0.0});
    } else if (g.code == xCode + 10 || g.code == xCode + 20) {
        // A y or z before the first x has no point to go to. It is ignored, yet still counts as
        // belonging to the list.
        if (!points.empty())
            (g.code == xCode + 10 ? points.back().y : points.back().z) = g.real;
    } else {
        return false;
    }
    return true;
}

// Gets each pair before the entity's own code does, so the codes handled here never reach the
// function passed to visit in MakeEntity.
bool DxfReader::Common(cad::Entity& e, const DxfPair& g, bool& paperSpace)
{
    switch (g.code) {
    case 5:
        e.handle = Handle(g);
        return true;
    case 8:
        e.layer = std::uint32_t(m_db->LayerFor(Text(g)));
        return true;
    case 6: {
        const std::string name = Text(g);
        // Only the comparison with the two special names uses capitals, changed for a to z alone
        // so that the locale plays no part. The lookup and a new linetype use the name as it was
        // written.
        std::string upper = name;
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        if (upper == "BYLAYER")
            e.linetype = cad::kLinetypeByLayer;
        else if (upper == "BYBLOCK")
            e.linetype = cad::kLinetypeByBlock;
        else if (const auto found = m_db->FindLinetype(name))
            e.linetype = *found;
        else
            e.linetype = m_db->AddLinetype(cad::Linetype{name, 0.0, {}});
        // A name that no linetype has was added above with no dashes and a length of 0, so the
        // entity keeps the name it was drawn with.
        return true;
    }
    case 62: {
        // An entity has no use for the sign. Values from 0 to 256 are kept as they are, and a
        // larger one falls back to the layer's colour.
        const std::int64_t c = g.integer < 0 ? -g.integer : g.integer;
        e.colour = c <= 256 ? std::int16_t(c) : cad::kColourByLayer;
        return true;
    }
    case 420:
        e.trueColour = std::int32_t(g.integer & 0xFFFFFF);
        return true;
    case 370:
        e.lineweight = ClampInt16(g.integer);
        return true;
    case 60:
        e.invisible = g.integer == 1;
        return true;
    case 67:
        // Not stored in the entity but handed up to ReadEntities, which decides whether to keep
        // it.
        paperSpace = g.integer == 1;
        return true;
    default:
        return false;
    }
}

// Makes the entity whose type and pairs are given. Each branch first collects values and converts
// coordinates afterwards, since the normal (210) usually comes after the points it governs.
// Branches for polylines and inserts go on to read the objects that follow, so the data may stand
// further on when this returns.
std::unique_ptr<cad::Entity> DxfReader::MakeEntity(std::string_view type, const Groups& groups, bool& paperSpace)
{
    // The pairs an entity keeps to itself: not those between "102 {" and
    // "102 }", not extended data (from 1001), not an embedded object (from 101).
    const auto visit = [&](cad::Entity& e, auto&& each) {
        int appData = 0;
        for (const DxfPair& g : groups) {
            // Both codes open a part that runs to the end of the object, so nothing after them is
            // the entity's own.
            if (g.code == 1001 || g.code == 101)
                break;
            if (g.code == 102) {
                const std::string_view k = Keyword(g.text);
                // A text such as "{ACAD_REACTORS" opens a group and "}" closes it. The handles in
                // between name other objects.
                appData = (!k.empty() && k.front() == '{') ? 1 : 0;
                continue;
            }
            if (appData || Common(e, g, paperSpace))
                continue;
            each(g);
        }
    };
    // Looks up one value ahead of the visit, for the types whose class depends on it: visit needs
    // the finished object, and the object cannot be made before its flags are known. The first
    // match counts, and 0 stands for a missing one.
    const auto flagsOf = [&](int code) {
        for (const DxfPair& g : groups) {
            if (g.code == 1001 || g.code == 101)
                break;
            if (g.code == code)
                return g.integer;
        }
        return std::int64_t(0);
    };

    if (type == "LINE") {
        auto e = std::make_unique<cad::Line>();
        // Both ends are in world coordinates, so they go straight into the entity with no
        // conversion.
        const PointSlot parts[] = {{&e->start, 10}, {&e->end, 11}};
        visit(*e, [&](const DxfPair& g) { SetPoint(parts, g); });
        return e;
    }
    if (type == "POINT") {
        auto e = std::make_unique<cad::PointEntity>();
        const PointSlot parts[] = {{&e->position, 10}};
        visit(*e, [&](const DxfPair& g) { SetPoint(parts, g); });
        return e;
    }
    // The two share their pairs. A circle simply makes no use of the angles, and an arc without
    // them runs from 0 to 360 degrees.
    if (type == "CIRCLE" || type == "ARC") {
        cad::Point3 centre;
        cad::Vector3 normal{0.0, 0.0, 1.0};
        double radius = 0.0;
        double start = 0.0;
        double end = 360.0;
        std::unique_ptr<cad::Entity> e;
        if (type == "CIRCLE")
            e = std::make_unique<cad::Circle>();
        else
            e = std::make_unique<cad::Arc>();
        const PointSlot parts[] = {{&centre, 10}, {&normal, 210}};
        visit(*e, [&](const DxfPair& g) {
            if (SetPoint(parts, g))
                return;
            if (g.code == 40)
                radius = g.real;
            else if (g.code == 50)
                start = g.real;
            else if (g.code == 51)
                end = g.real;
        });
        // The centre is given in the axes that belong to the normal, so it can be turned into
        // world coordinates only now, when both are known.
        const cad::ObjectAxes axes(normal);
        if (e->Type() == cad::EntityType::Circle) {
            auto& circle = static_cast<cad::Circle&>(*e);
            circle.centre = axes.ToWorld(centre);
            circle.radius = radius;
            circle.normal = axes.z;
        } else {
            auto& arc = static_cast<cad::Arc&>(*e);
            arc.centre = axes.ToWorld(centre);
            arc.radius = radius;
            arc.startAngle = start * kDegrees;
            arc.endAngle = end * kDegrees;
            arc.normal = axes.z;
        }
        return e;
    }
    // Centre and major axis are world coordinates here, unlike those of a circle, and the
    // parameters are in radians already, so neither is converted.
    if (type == "ELLIPSE") {
        auto e = std::make_unique<cad::Ellipse>();
        const PointSlot parts[] = {{&e->centre, 10}, {&e->majorAxis, 11}, {&e->normal, 210}};
        visit(*e, [&](const DxfPair& g) {
            if (SetPoint(parts, g))
                return;
            if (g.code == 40)
                e->ratio = g.real;
            else if (g.code == 41)
                e->startParam = g.real;
            else if (g.code == 42)
                e->endParam = g.real;
        });
        e->normal = cad::ObjectAxes(e->normal).z;
        return e;
    }
    if (type == "SPLINE") {
        auto e = std::make_unique<cad::Spline>();
        const PointSlot parts[] = {{&e->normal, 210}};
        visit(*e, [&](const DxfPair& g) {
            // The order is free, as the three take different codes: 210 to 230 for the normal, 10
            // to 30 for control points, 11 to 31 for fit points. What none of them takes goes on
            // to the switch.
            if (SetPoint(parts, g) || AddToPoints(e->controlPoints, 10, g) || AddToPoints(e->fitPoints, 11, g))
                return;
            switch (g.code) {
            case 70:
                e->flags = int(ClampInt16(g.integer));
                break;
            case 71:
                e->degree = int(ClampInt16(g.integer));
                break;
            case 72:
            case 73:
            case 74:
                // The numbers of knots, control points and fit points: one pair an item is the
                // least that each can take.
                CheckCount(g, g.integer, 1);
                break;
            case 40:
                e->knots.push_back(g.real);
                break;
            case 41:
                e->weights.push_back(g.real);
                break;
            default:
                break;
            }
        });
        e->normal = cad::ObjectAxes(e->normal).z;
        return e;
    }
    // The vertices and the elevation stay in the axes of the normal, as the file gives them; only
    // the normal itself is worked on at the end.
    if (type == "LWPOLYLINE") {
        auto e = std::make_unique<cad::LwPolyline>();
        const PointSlot parts[] = {{&e->normal, 210}};
        visit(*e, [&](const DxfPair& g) {
            if (SetPoint(parts, g))
                return;
            switch (g.code) {
            case 90:
                // A vertex takes two pairs at least, its x and its y.
                CheckCount(g, g.integer, 2);
                break;
            case 70:
                e->closed = (g.integer & 1) != 0;
                break;
            case 43:
                e->constantWidth = g.real;
                break;
            case 38:
                e->elevation = g.real;
                break;
            case 10:
                // An x opens a vertex with no widths and no bulge. The codes 20, 40, 41 and 42
                // then fill in the latest vertex, and before the first one they are ignored.
                e->vertices.push_back({g.real, 0.0, 0.0, 0.0, 0.0});
                break;
            case 20:
                if (!e->vertices.empty())
                    e->vertices.back().y = g.real;
                break;
            case 40:
                if (!e->vertices.empty())
                    e->vertices.back().startWidth = g.real;
                break;
            case 41:
                if (!e->vertices.empty())
                    e->vertices.back().endWidth = g.real;
                break;
            case 42:
                if (!e->vertices.empty())
                    e->vertices.back().bulge = g.real;
                break;
            default:
                break;
            }
        });
        e->normal = cad::ObjectAxes(e->normal).z;
        return e;
    }
    if (type == "POLYLINE") {
        // Decides the class, tested in the order mesh, polyface mesh, 3D, and otherwise 2D. A
        // value of 9 is 8 + 1, a closed 3D polyline.
        const int flags = int(flagsOf(70));
        const int curve = int(flagsOf(75));
        // Only its z is used: it is the elevation of a 2D polyline, and x and y are read just to
        // be out of the way.
        cad::Point3 dummy;
        cad::Vector3 normal{0.0, 0.0, 1.0};
        double startWidth = 0.0;
        double endWidth = 0.0;
        const PointSlot parts[] = {{&dummy, 10}, {&normal, 210}};
        std::unique_ptr<cad::Entity> e;
        if (flags & 16)
            e = std::make_unique<cad::OtherEntity>(cad::EntityType::PolygonMesh);
        else if (flags & 64)
            e = std::make_unique<cad::OtherEntity>(cad::EntityType::PolyFaceMesh);
        else if (flags & 8) {
            auto p = std::make_unique<cad::Polyline3d>();
            p->closed = (flags & 1) != 0;
            // A spline with curve type 5 is quadratic; any other type, or none, is taken as cubic.
            if (flags & 4)
                p->kind = curve == 5 ? cad::Polyline3d::Kind::QuadSpline : cad::Polyline3d::Kind::CubicSpline;
            e = std::move(p);
        } else {
            auto p = std::make_unique<cad::Polyline2d>();
            p->closed = (flags & 1) != 0;
            if (flags & 2)
                p->kind = cad::Polyline2d::Kind::FitCurve;
            else if (flags & 4)
                p->kind = curve == 5 ? cad::Polyline2d::Kind::QuadSpline : cad::Polyline2d::Kind::CubicSpline;
            e = std::move(p);
        }
        visit(*e, [&](const DxfPair& g) {
            if (SetPoint(parts, g))
                return;
            // The widths given here are the defaults for vertices that bring none of their own.
            if (g.code == 40)
                startWidth = g.real;
            else if (g.code == 41)
                endWidth = g.real;
        });
        // The vertices need the finished normal, so they are read after the polyline's own pairs.
        // Those of a mesh are read as well, to get past them, though nothing of them is kept.
        const cad::ObjectAxes axes(normal);
        if (e->Type() == cad::EntityType::Polyline2d)
            static_cast<cad::Polyline2d&>(*e).normal = axes.z;
        // The vertices follow whether 66 says so or not; R12 writers differ.
        ReadVertices(*e, dummy.z, axes.z, startWidth, endWidth);
        return e;
    }
    // Three types with the same corner codes. A face has its corners in world coordinates; the
    // other two have them in the axes of the normal.
    if (type == "SOLID" || type == "TRACE" || type == "3DFACE") {
        const bool face = type == "3DFACE";
        auto e = std::make_unique<cad::QuadEntity>(face ? cad::EntityType::Face
                                                        : type == "SOLID" ? cad::EntityType::Solid
                                                                          : cad::EntityType::Trace);
        cad::Vector3 normal{0.0, 0.0, 1.0};
        // Set by any coordinate of the fourth corner. Without it the shape is a triangle, and the
        // third corner is repeated so that it does not end at the origin.
        bool fourth = false;
        const PointSlot parts[] = {{&e->corners[0], 10}, {&e->corners[1], 11}, {&e->corners[2], 12},
                                   {&e->corners[3], 13}, {&normal, 210}};
        visit(*e, [&](const DxfPair& g) {
            if (g.code == 13 || g.code == 23 || g.code == 33)
                fourth = true;
            SetPoint(parts, g);
        });
        if (!fourth)
            e->corners[3] = e->corners[2];
        if (!face) {
            const cad::ObjectAxes axes(normal);
            for (cad::Point3& p : e->corners)
                p = axes.ToWorld(p);
        }
        return e;
    }
    if (type == "INSERT") {
        // Looked up first, because more than one row or column calls for a different class, and
        // the class must be known before the object is made.
        const std::int64_t columns = flagsOf(70);
        const std::int64_t rows = flagsOf(71);
        std::unique_ptr<cad::BlockReference> e;
        if (columns > 1 || rows > 1) {
            auto m = std::make_unique<cad::MInsertBlock>();
            // At least 1, as one of the two may be missing: 3 columns with no row count make 3 x 1
            // copies.
            m->columns = std::max<std::int32_t>(ClampInt32(columns), 1);
            m->rows = std::max<std::int32_t>(ClampInt32(rows), 1);
            e = std::move(m);
        } else {
            e = std::make_unique<cad::BlockReference>();
        }
        cad::Point3 position;
        bool attributesFollow = false;
        std::string name;
        const PointSlot parts[] = {{&position, 10}, {&e->normal, 210}};
        visit(*e, [&](const DxfPair& g) {
            if (SetPoint(parts, g))
                return;
            switch (g.code) {
            case 2:
                name = Text(g);
                break;
            case 41:
                e->scale.x = g.real;
                break;
            case 42:
                e->scale.y = g.real;
                break;
            case 43:
                e->scale.z = g.real;
                break;
            case 50:
                e->rotation = g.real * kDegrees;
                break;
            case 44:
                // A plain insert may carry spacings too, but it has nowhere to put them, and the
                // cast holds only for the multiple insert.
                if (e->Type() == cad::EntityType::MInsertBlock)
                    static_cast<cad::MInsertBlock&>(*e).columnSpacing = g.real;
                break;
            case 45:
                if (e->Type() == cad::EntityType::MInsertBlock)
                    static_cast<cad::MInsertBlock&>(*e).rowSpacing = g.real;
                break;
            case 66:
                attributesFollow = g.integer != 0;
                break;
            default:
                break;
            }
        });
        const cad::ObjectAxes axes(e->normal);
        e->normal = axes.z;
        e->position = axes.ToWorld(position);
        // The attributes are the next objects in the data, so this waits until the insert's own
        // pairs are done. When 66 is missing or 0, ReadEntities goes on with what follows as
        // entities of their own.
        if (attributesFollow)
            ReadAttributes(*e);
        // Copied here before the next statement moves the string away, so the two must stay in
        // this order.
        e->blockName = name;
        // Blocks can refer to blocks that are defined further on, so the index is left for Read to
        // find.
        m_blockNames.emplace_back(e.get(), std::move(name));
        return e;
    }
    // The three are built through one pointer to Text. The two typed pointers beside it tell which
    // extra fields there are, and both stay null for a plain text.
    if (type == "TEXT" || type == "ATTRIB" || type == "ATTDEF") {
        std::unique_ptr<cad::Text> e;
        cad::Attribute* attribute = nullptr;
        cad::AttributeDefinition* definition = nullptr;
        if (type == "ATTRIB") {
            auto a = std::make_unique<cad::Attribute>();
            attribute = a.get();
            e = std::move(a);
        } else if (type == "ATTDEF") {
            auto d = std::make_unique<cad::AttributeDefinition>();
            definition = d.get();
            e = std::move(d);
        } else {
            e = std::make_unique<cad::Text>();
        }
        cad::Point3 position;
        cad::Point3 alignment;
        bool aligned = false;
        // Attributes and their definitions use 73 for something else and put the vertical
        // alignment in 74.
        const int verticalCode = type == "TEXT" ? 73 : 74;
        const PointSlot parts[] = {{&position, 10}, {&alignment, 11}, {&e->normal, 210}};
        visit(*e, [&](const DxfPair& g) {
            if (g.code == 11)
                aligned = true;
            if (SetPoint(parts, g))
                return;
            // Stands outside the switch because this code is known only at run time and cannot be
            // a case label.
            if (g.code == verticalCode) {
                e->verticalMode = int(ClampInt16(g.integer));
                return;
            }
            switch (g.code) {
            case 1:
                e->text = Text(g);
                break;
            case 40:
                e->height = g.real;
                break;
            case 41:
                e->widthFactor = g.real;
                break;
            case 50:
                e->rotation = g.real * kDegrees;
                break;
            case 51:
                e->oblique = g.real * kDegrees;
                break;
            case 7:
                // Looked up at once, not later like block names, so the style must have been read
                // by now; otherwise the text gets -1.
                e->style = m_db->FindTextStyle(Text(g)).value_or(-1);
                break;
            case 71:
                e->generation = int(ClampInt16(g.integer));
                break;
            case 72:
                e->horizontalMode = int(ClampInt16(g.integer));
                break;
            case 2:
                if (attribute)
                    attribute->tag = Text(g);
                else if (definition)
                    definition->tag = Text(g);
                break;
            case 3:
                if (definition)
                    definition->prompt = Text(g);
                break;
            case 70:
                if (attribute)
                    attribute->flags = int(ClampInt16(g.integer));
                else if (definition)
                    definition->flags = int(ClampInt16(g.integer));
                break;
            default:
                break;
            }
        });
        const cad::ObjectAxes axes(e->normal);
        e->normal = axes.z;
        e->position = axes.ToWorld(position);
        // A text without a second point gets its position for it, so that the field does not point
        // to the origin.
        e->alignmentPoint = aligned ? axes.ToWorld(alignment) : e->position;
        return e;
    }
    // The text comes as any number of chunks of code 3 and a last one of code 1. They are
    // collected as raw bytes and decoded once, after the visit.
    if (type == "MTEXT") {
        auto e = std::make_unique<cad::MText>();
        // Stays within maxTextLength, 32,767 x 32 = 1,048,544 bytes by default. Once a chunk does
        // not fit, all that come after it are left out as well, even short ones, so what is kept
        // is an unbroken beginning of the text.
        std::string raw;
        std::string last;
        bool directionGiven = false;
        bool rotationGiven = false;
        double rotation = 0.0;
        const PointSlot parts[] = {{&e->location, 10}, {&e->direction, 11}, {&e->normal, 210}};
        visit(*e, [&](const DxfPair& g) {
            if (g.code == 11)
                directionGiven = true;
            if (SetPoint(parts, g))
                return;
            switch (g.code) {
            case 3:
                // Joined up to the bound; the chunks after it are dropped.
                if (e->cut || raw.size() + g.text.size() > m_limits.maxTextLength)
                    e->cut = true;
                else
                    raw.append(g.text);
                break;
            case 1:
                // Kept apart and joined on after the visit, so it ends the text wherever it stood
                // among the chunks.
                last = std::string(g.text);
                break;
            case 40:
                e->height = g.real;
                break;
            case 41:
                e->referenceWidth = g.real;
                break;
            case 42:
                e->actualWidth = g.real;
                break;
            case 43:
                e->actualHeight = g.real;
                break;
            case 44:
                e->lineSpacingFactor = g.real;
                break;
            case 50:
                // Degrees, as for every other entity (what AutoCAD writes and
                // every reader takes); later 50s of newer files are column
                // heights.
                if (!rotationGiven)
                    rotation = g.real * (std::numbers::pi / 180.0);
                // The first 50 counts and any later one is ignored.
                rotationGiven = true;
                break;
            case 71:
                e->attachment = int(ClampInt16(g.integer));
                break;
            case 72:
                e->drawingDirection = int(ClampInt16(g.integer));
                break;
            case 7:
                e->style = m_db->FindTextStyle(Text(g)).value_or(-1);
                break;
            default:
                break;
            }
        });
        // The chunks are joined before decoding, so a character split
        // between two of them is whole again.
        if (e->cut || raw.size() + last.size() > m_limits.maxTextLength)
            e->cut = true;
        else
            raw.append(last);
        e->contents = m_dec.Decode(raw, true);
        const cad::ObjectAxes axes(e->normal);
        e->normal = axes.z;
        // A direction given by 11 wins over the angle. Otherwise the angle is turned into one: 90
        // degrees gives (0, 1, 0) in the axes of the normal, which ToWorld then turns into world
        // coordinates.
        if (!directionGiven)
            e->direction = axes.ToWorld(std::cos(rotation), std::sin(rotation), 0.0);
        return e;
    }
    if (type == "DIMENSION" || type == "ARC_DIMENSION" || type == "LARGE_RADIAL_DIMENSION") {
        auto e = std::make_unique<cad::Dimension>();
        std::string block;
        cad::Point3 blockOffset;
        const PointSlot parts[] = {{&e->p10, 10}, {&e->p11, 11}, {&e->p13, 13}, {&e->p14, 14},
                                   {&e->p15, 15}, {&e->p16, 16}, {&blockOffset, 12}, {&e->normal, 210}};
        int dimensionType = 0;
        // Collects a bit for each point that the file really gives, so that a point at the origin
        // can be told from a missing one.
        e->pointsGiven = 0;
        visit(*e, [&](const DxfPair& g) {
            // Each point by its x, y or z, codes 10, 11, 13 to 16 and their
            // y and z codes.
            const int point = g.code >= 10 && g.code < 40 ? g.code % 10 : -1;
            // Indexed by the last digit of the code: 13, 23 and 33 all lead to bit 4. Digit 2 has
            // 0, because 12 is the offset of the block and not a point of the dimension, and the
            // digits from 7 up belong to no point here.
            static constexpr int kBit[10] = {1, 2, 0, 4, 8, 16, 32, 0, 0, 0};
            if (point >= 0)
                e->pointsGiven = std::uint8_t(e->pointsGiven | kBit[point]);
            // Comes after the bit has been set, because it returns as soon as the point is taken.
            if (SetPoint(parts, g))
                return;
            switch (g.code) {
            case 2:
                block = Text(g);
                break;
            case 70:
                dimensionType = int(g.integer);
                break;
            case 1:
                e->text = Text(g);
                break;
            case 42:
                e->measurement = g.real;
                break;
            case 50:
                e->rotation = g.real * kDegrees;
                break;
            default:
                break;
            }
        });
        // In the order of the numbers the file uses, with eight entries so that whatever the low
        // three bits give is a valid index.
        static constexpr cad::Dimension::Kind kinds[] = {
            cad::Dimension::Kind::Rotated,       cad::Dimension::Kind::Aligned,  cad::Dimension::Kind::Angular2Line,
            cad::Dimension::Kind::Diametric,     cad::Dimension::Kind::Radial,   cad::Dimension::Kind::Angular3Point,
            cad::Dimension::Kind::Ordinate,      cad::Dimension::Kind::Other};
        // The higher bits are flags and are masked off: 33 is 32 + 1, an aligned dimension, and
        // 160 is 128 + 32, a rotated one. The two types with names of their own become Other
        // whatever their number says.
        e->kind = type == "DIMENSION" ? kinds[dimensionType & 7] : cad::Dimension::Kind::Other;
        // The text position and the arc point are in the object coordinate system.
        const cad::ObjectAxes axes(e->normal);
        e->normal = axes.z;
        // The other points are world coordinates already and must not be converted.
        e->p11 = axes.ToWorld(e->p11);
        e->p16 = axes.ToWorld(e->p16);
        e->blockOffset = axes.ToWorld(blockOffset);
        // Resolved at the end of Read in the same way as the block of an insert; the name may be
        // empty when the dimension has none.
        m_dimensionBlocks.emplace_back(e.get(), std::move(block));
        return e;
    }
    if (type == "LEADER") {
        auto e = std::make_unique<cad::Leader>();
        const PointSlot parts[] = {{&e->normal, 210}, {&e->annotationDirection, 211}};
        visit(*e, [&](const DxfPair& g) {
            // The vertices are world coordinates and are kept in the order of the file.
            if (SetPoint(parts, g) || AddToPoints(e->vertices, 10, g))
                return;
            switch (g.code) {
            case 76:
                // At least an x and a y for each vertex.
                CheckCount(g, g.integer, 2);
                break;
            case 71:
                e->hasArrowhead = g.integer != 0;
                break;
            case 72:
                e->splined = g.integer == 1;
                break;
            case 74:
                e->hookLineOnXDirection = g.integer != 0;
                break;
            case 75:
                e->hasHookLine = g.integer != 0;
                break;
            case 40:
                e->annotationHeight = g.real;
                break;
            case 41:
                e->annotationWidth = g.real;
                break;
            default:
                break;
            }
        });
        e->normal = cad::ObjectAxes(e->normal).z;
        return e;
    }
    if (type == "SEQEND" || type == "VERTEX")
        return nullptr;   // out of place: nothing to make
    auto e = std::make_unique<cad::OtherEntity>(OtherTypeOf(type));
    e->name = std::string(type);
    // Visited with nothing of its own to take, for the sake of Common: the handle, layer and
    // colour are kept, and an object in paper space is recognised.
    visit(*e, [](const DxfPair&) {});
    return e;
}

// Reads the VERTEX objects after a polyline up to SEQEND, or up to the first object of another
// type, which is put back for ReadEntities. The widths passed in apply to a vertex that has none.
void DxfReader::ReadVertices(cad::Entity& polyline, double elevation, const cad::Vector3& normal,
                             double startWidth, double endWidth)
{
    const cad::ObjectAxes axes(normal);
    // A second list, since the polyline's own is still held by ReadEntity. It serves all the
    // vertices in turn.
    const LevelGroups level(*this);
    Groups& groups = level.groups();
    for (;;) {
        const DxfPair head = Next();
        if (head.code != 0)
            Damaged(head);
        const std::string_view type = Keyword(head.text);
        if (type == "SEQEND") {
            // The SEQEND has pairs too, such as its layer; left unread, they would be taken for
            // the start of the next entity and refused as damage.
            ReadObject(groups);
            return;
        }
        if (type != "VERTEX") {
            // A polyline without its SEQEND (some R12 writers): the next
            // entity starts here.
            m_tok.PushBack(head);
            return;
        }
        // Vertices count toward the same limit as entities, so a single endless polyline is
        // stopped as well.
        CountEntity(head);
        ReadObject(groups);
        cad::Point3 position;
        double bulge = 0.0;
        double sw = startWidth;
        double ew = endWidth;
        int vertexFlags = 0;
        for (const DxfPair& g : groups) {
            if (g.code == 1001 || g.code == 101)
                break;
            switch (g.code) {
            case 10:
                position.x = g.real;
                break;
            case 20:
                position.y = g.real;
                break;
            case 30:
                position.z = g.real;
                break;
            case 40:
                sw = g.real;
                break;
            case 41:
                ew = g.real;
                break;
            case 42:
                bulge = g.real;
                break;
            case 70:
                vertexFlags = int(g.integer);
                break;
            default:
                break;
            }
        }
        // A mesh matches neither branch: its vertices are read and let go.
        if (polyline.Type() == cad::EntityType::Polyline2d) {
            auto& p = static_cast<cad::Polyline2d&>(polyline);
            cad::Polyline2d::Vertex v;
            // A 2D vertex takes its height from the polyline and not from its own z, so that all
            // of them lie in one plane.
            v.position = axes.ToWorld(position.x, position.y, elevation);
            v.bulge = bulge;
            v.startWidth = sw;
            v.endWidth = ew;
            // The first match wins, from the frame to the fitted points: 17, which is 16 + 1, is a
            // control point.
            if (vertexFlags & 16)
                v.kind = cad::Polyline2d::VertexKind::SplineControl;
            else if (vertexFlags & 8)
                v.kind = cad::Polyline2d::VertexKind::SplineFit;
            else if (vertexFlags & 1)
                v.kind = cad::Polyline2d::VertexKind::CurveFit;
            p.vertices.push_back(v);
        } else if (polyline.Type() == cad::EntityType::Polyline3d) {
            auto& p = static_cast<cad::Polyline3d&>(polyline);
            cad::Polyline3d::Vertex v;
            // Already in world coordinates, so the normal plays no part.
            v.position = position;
            if (vertexFlags & 16)
                v.kind = cad::Polyline3d::VertexKind::Control;
            else if (vertexFlags & 8)
                v.kind = cad::Polyline3d::VertexKind::Fit;
            p.vertices.push_back(v);
        }
    }
}

// Reads the ATTRIB objects after an insert and hands them to it. It ends like the vertices of a
// polyline: at SEQEND, whose pairs are read too, or at another type, which is put back.
void DxfReader::ReadAttributes(cad::BlockReference& ref)
{
    for (;;) {
        const DxfPair head = Next();
        if (head.code != 0)
            Damaged(head);
        const std::string_view type = Keyword(head.text);
        if (type == "SEQEND") {
            const LevelGroups level(*this);
            ReadObject(level.groups());
            return;
        }
        if (type != "ATTRIB") {
            m_tok.PushBack(head);
            return;
        }
        CountEntity(head);
        // Required by ReadEntity, but not used: an attribute goes wherever its insert goes.
        bool paperSpace = false;
        std::unique_ptr<cad::Entity> e = ReadEntity(type, paperSpace);
        // The cast holds because MakeEntity makes a cad::Attribute for the type ATTRIB, the one
        // type that gets this far. The insert owns it from here on.
        ref.attributes.emplace_back(static_cast<cad::Attribute*>(e.release()));
    }
}

// A DXF file starts with the binary sentinel, or with a line holding the
// group code 0 (or 999, a comment) after any blank lines.
bool LooksLikeDxf(std::span<const unsigned char> bytes)
{
    // The length is given because the text ends in a zero byte that belongs to the mark: 18
    // letters and blanks, CR, LF, 0x1A and 0 make 22. Measured as a C string it would lose the
    // last one.
    constexpr std::string_view sentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.substr(0, sentinel.size()) == sentinel)
        return true;
    // Steps over a UTF-8 byte order mark, which some editors put in front.
    std::size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    // Blank lines are passed over, 64 lines at most, so a large file of another kind is not
    // searched to its end.
    for (int lines = 0; lines < 64 && at < text.size(); ++lines) {
        const std::size_t end = text.find('\n', at);
        // Only the first 64 characters of a line are looked at. Without a line end, the
        // subtraction gives a huge number and the 64 applies as well.
        const std::string_view line = Keyword(text.substr(at, std::min<std::size_t>(end - at, 64)));
        if (end == std::string_view::npos && text.size() - at > 64)
            return false;
        // The first line with something in it decides. Padding has been trimmed, so "  0" counts
        // as "0".
        if (!line.empty())
            return line == "0" || line == "999";
        if (end == std::string_view::npos)
            return false;
        at = end + 1;
    }
    // Reached by empty input and by input that begins with nothing but blank lines.
    return false;
}

} // namespace

// The entry point. The bytes must stay in place until it returns, and the meter may be null.
// Throws ImportError for a refused drawing and lets a UserBreak from the meter pass through.
std::unique_ptr<cad::Database> ReadDxf(std::span<const unsigned char> bytes, const cad::Limits& limits,
                                       cad::ProgressMeter* meter)
{
    // Asked first, so that a file of another kind is refused as not DXF and not as a damaged one.
    if (!LooksLikeDxf(bytes))
        throw cad::ImportError(cad::ImportError::Cause::NotDxf);
    DxfReader reader(bytes, limits, meter);
    return reader.Read();
}
