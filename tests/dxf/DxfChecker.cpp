/*
 * Turns DXF text into a DxfDrawing and collects breaches of the format as error strings instead of
 * throwing. The bytes are first cut into pairs of group code and value, with each value checked
 * against the type its code calls for; an error there ends the work, since the later steps rely on
 * well-formed pairs. One cursor then walks the groups section by section and fills the header,
 * tables, blocks and entities. References between them are checked last, when the layer and
 * linetype tables are complete. The query methods at the end search the finished drawing.
 */
#include "DxfChecker.h"

#include <cctype>
#include <cstdlib>
#include <cmath>
#include <set>
#include <sstream>

namespace {

enum class ValueType { String, Real, Integer, Comment };

// Codes outside the listed ranges count as strings, so their values are never checked as numbers.
ValueType TypeOfCode(int code)
{
    if (code >= 10 && code <= 59)
        return ValueType::Real;
    if ((code >= 60 && code <= 79) || (code >= 90 && code <= 99) || (code >= 170 && code <= 179) ||
        (code >= 270 && code <= 289) || (code >= 370 && code <= 389))
        return ValueType::Integer;
    if (code >= 140 && code <= 147)
        return ValueType::Real;
    // Kept apart from strings so that the code page check passes comments over.
    if (code == 999)
        return ValueType::Comment;
    return ValueType::String;
}

// Accepts leading spaces, since integers may be padded on the left, then one optional sign and
// digits up to the end. "   -7" passes; "7 " and "7.0" do not. The size of the number is not
// checked.
bool IsInteger(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    // Rejects an empty value, one of spaces only, and a sign with nothing after it.
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

// Stricter than strtod: no spaces, no plus sign and no exponent, so "+1.0" and "1e5" fail.
bool IsReal(const std::string& s)
{
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-')
        ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "-" and "."
    // fail.
    std::size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++digits;
        }
    }
    return digits > 0 && i == s.size();
}

// Shift-JIS as Windows code page 932 has it: single bytes, or a lead byte
// 0x81-0x9F / 0xE0-0xFC followed by a trail byte 0x40-0x7E / 0x80-0xFC.
bool IsValidCp932(const std::string& s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
            if (i + 1 >= s.size())
                return false;
            // Stepping i here uses up the trail byte. Trail and lead ranges overlap: in 0x83 0x83
            // the second byte would otherwise be taken for a new lead byte, and the string would
            // fail for want of a trail.
            const unsigned char t = static_cast<unsigned char>(s[++i]);
            if (!((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)))
                return false;
        }
    }
    return true;
}

// Works once on one input: the constructor fills the groups, then Read walks them and hands back a
// copy of the result.
class Reader {
public:
    explicit Reader(const std::string& bytes) { Split(bytes); }

    DxfDrawing Read()
    {
        if (!d.errors.empty())
            return d;
        // May stop early at a structural error. The reference check still runs on what was read by
        // then, so one broken section can bring further errors about undefined layers or
        // linetypes.
        ReadSections();
        CheckReferences();
        return d;
    }

private:
    DxfDrawing d;
    std::vector<DxfGroup> groups;
    // Index of the next unread group, shared by the Read methods. Each of them leaves it on the
    // first group it does not handle, and its caller decides whether that group is the right
    // closing one.
    std::size_t at = 0;
    // Group 5 values seen so far in the whole input, compared as text.
    std::set<std::string> handles;

    // Lines count from 1; callers pass 0 where no single line can be named.
    void Error(const std::string& what, std::size_t line)
    {
        std::ostringstream s;
        s << "line " << line << ": " << what;
        d.errors.push_back(s.str());
    }

    // Faults in the line structure or in a group code stop the split, because pairs after them
    // could not be trusted to line up. A bad value is only noted, so several can be reported in
    // one run.
    void Split(const std::string& bytes)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < bytes.size()) {
            const std::size_t cr = bytes.find('\r', start);
            const std::size_t lf = bytes.find('\n', start);
            // The nearest CR must stand directly before the nearest LF. This also catches a lone
            // CR or LF inside a line, and a last line without an ending.
            if (lf == std::string::npos || cr == std::string::npos || cr + 1 != lf || cr > lf) {
                Error("a line that does not end with CR LF", lines.size() + 1);
                return;
            }
            lines.push_back(bytes.substr(start, cr - start));
            start = lf + 1;
        }
        if (lines.size() % 2 != 0) {
            Error("a group code without its value", lines.size());
            return;
        }
        for (std::size_t i = 0; i < lines.size(); i += 2) {
            const std::string& code = lines[i];
            // The code must fill at least three characters: "  0" and " 10" pass, "0" does not.
            if (!IsInteger(code) || code.size() < 3 || code.front() == '+') {
                Error("a group code that is not a number right-aligned in three characters: '" + code + "'", i + 1);
                return;
            }
            // Index i counts from 0 and lines from 1, so the code stands on line i + 1 and its
            // value on i + 2.
            DxfGroup g{std::atoi(code.c_str()), lines[i + 1], i + 1};
            // Longer codes such as "1000" are fine, but "  10" has four characters and one space
            // too many.
            if (code.size() > 3 && code[0] == ' ')
                Error("a group code padded beyond three characters", i + 1);
            switch (TypeOfCode(g.code)) {
            case ValueType::Real:
                if (!IsReal(g.value))
                    Error("group " + std::to_string(g.code) + " is not a real: '" + g.value + "'", i + 2);
                break;
            case ValueType::Integer:
                if (!IsInteger(g.value))
                    Error("group " + std::to_string(g.code) + " is not an integer: '" + g.value + "'", i + 2);
                break;
            default:
                // Strings and comments may hold a tab but no other byte below 0x20. The cast keeps
                // bytes from 0x80 up from turning negative where char is signed, which would make
                // them look like control characters.
                for (char ch : g.value)
                    if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t')
                        Error("a control character in a value", i + 2);
                break;
            }
            if (g.code == 5 && !handles.insert(g.value).second)
                Error("handle " + g.value + " used twice", i + 1);
            groups.push_back(std::move(g));
        }
    }

    bool AtEnd() const { return at >= groups.size(); }
    // Needs AtEnd to be false; IsZero makes that test itself.
    const DxfGroup& Peek() const { return groups[at]; }
    bool IsZero(const char* value) const { return !AtEnd() && Peek().code == 0 && Peek().value == value; }

    // An entity or record: group 0 and everything up to the next group 0.
    DxfEntity TakeEntity()
    {
        // Callers make sure that a group is left and that it has code 0, because the first group
        // is taken without a look at its code.
        DxfEntity e;
        e.type = groups[at].value;
        e.groups.push_back(groups[at++]);
        while (!AtEnd() && Peek().code != 0)
            e.groups.push_back(groups[at++]);
        return e;
    }

    void ReadSections()
    {
        // The index in this list is the rank of a section. Sections may be left out, but those
        // present must come in rising rank.
        static const std::vector<std::string> order{"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
        int lastOrder = -1;
        while (!AtEnd()) {
            if (IsZero("EOF")) {
                ++at;
                if (!AtEnd())
                    Error("groups after EOF", Peek().line);
                return;
            }
            if (!IsZero("SECTION")) {
                Error("expected SECTION, found " + std::to_string(Peek().code) + " '" + Peek().value + "'",
                      Peek().line);
                return;
            }
            ++at;
            if (AtEnd() || Peek().code != 2) {
                Error("a section without its name", AtEnd() ? 0 : Peek().line);
                return;
            }
            const std::string name = groups[at++].value;
            int position = -1;
            for (std::size_t i = 0; i < order.size(); ++i)
                if (order[i] == name)
                    position = int(i);
            if (position < 0)
                Error("unknown section " + name, groups[at - 1].line);
            else if (position <= lastOrder)
                Error("section " + name + " out of order or repeated", groups[at - 1].line);
            // After HEADER (0) and ENTITIES (4), a TABLES (2) is an error and the rank stays 4. An
            // unknown section has rank -1, and the maximum keeps it from resetting the order.
            lastOrder = std::max(lastOrder, position);
            d.sections.push_back(name);
            // Sections without a reader, unknown ones included, are skipped group by group up to
            // ENDSEC.
            if (name == "HEADER")
                ReadHeader();
            else if (name == "TABLES")
                ReadTables();
            else if (name == "BLOCKS")
                ReadBlocks();
            else if (name == "ENTITIES")
                ReadEntities(d.entities);
            else
                while (!AtEnd() && !IsZero("ENDSEC"))
                    ++at;
            if (!IsZero("ENDSEC")) {
                Error("section " + name + " not closed by ENDSEC", AtEnd() ? 0 : Peek().line);
                return;
            }
            ++at;
        }
        // Reached only when the groups run out before EOF, which includes empty input.
        Error("no EOF at the end", groups.empty() ? 0 : groups.back().line);
    }

    void ReadHeader()
    {
        while (!AtEnd() && Peek().code != 0) {
            if (Peek().code == 999) {
                ++at;
                continue;
            }
            if (Peek().code != 9) {
                Error("a header group outside a variable", Peek().line);
                ++at;
                continue;
            }
            const std::string name = groups[at++].value;
            if (d.header.count(name))
                Error("header variable " + name + " set twice", groups[at - 1].line);
            // Creates the entry even if no value follows. A variable set twice gets its new values
            // added behind the old ones, and HeaderString returns the first match.
            std::vector<DxfGroup>& values = d.header[name];
            while (!AtEnd() && Peek().code != 0 && Peek().code != 9)
                values.push_back(groups[at++]);
            if (values.empty())
                Error("header variable " + name + " without a value", groups[at - 1].line);
        }
        // A header without this variable gives an empty string and is reported too.
        const std::string page = d.HeaderString("$DWGCODEPAGE", 3);
        if (page != "ANSI_1252" && page != "ANSI_932")
            Error("$DWGCODEPAGE is '" + page + "', not a code page this reader knows", 0);
    }

    void ReadTables()
    {
        while (IsZero("TABLE")) {
            const std::size_t line = Peek().line;
            // Holds the table's own groups: its name in 2 and, where present, its record count in
            // 70.
            DxfEntity head = TakeEntity();
            const std::string name = head.Str(2);
            if (name.empty())
                Error("a table without its name", line);
            if (d.tables.count(name))
                Error("table " + name + " twice", line);
            std::vector<DxfTableRecord>& records = d.tables[name];
            // Record names need to be unique within one table only.
            std::set<std::string> names;
            // Stopping at ENDSEC as well keeps a table without ENDTAB from swallowing the end of
            // the section.
            while (!AtEnd() && !IsZero("ENDTAB") && !IsZero("ENDSEC")) {
                const std::size_t recordLine = Peek().line;
                DxfEntity e = TakeEntity();
                if (e.type != name)
                    Error("a " + e.type + " record in table " + name, recordLine);
                DxfTableRecord r{e.Str(2), e.groups};
                if (r.name.empty() || !names.insert(r.name).second)
                    Error("record name '" + r.name + "' empty or repeated in table " + name, recordLine);
                records.push_back(std::move(r));
            }
            if (!IsZero("ENDTAB")) {
                Error("table " + name + " not closed by ENDTAB", AtEnd() ? 0 : Peek().line);
                return;
            }
            ++at;
            // The count in 70 is optional, but if given it must match exactly.
            if (head.Has(70) && head.Int(70) != int(records.size()))
                Error("table " + name + " says " + head.Str(70) + " records and holds " +
                          std::to_string(records.size()),
                      line);
            if (name == "LTYPE")
                for (const DxfTableRecord& r : records)
                    CheckLinetype(r);
        }
    }

    void CheckLinetype(const DxfTableRecord& r)
    {
        // Wrapping the groups in an entity gives access to its lookup methods.
        DxfEntity e;
        e.groups = r.groups;
        // A missing 73 becomes -1, which no real count equals, so it is reported as a mismatch.
        const int count = e.Has(73) ? e.Int(73) : -1;
        if (count != int(e.Count(49)))
            Error("linetype " + r.name + " says " + std::to_string(count) + " dashes and holds " +
                      std::to_string(e.Count(49)),
                  r.groups.front().line);
        // Example: 73 is 2, 40 is 0.75 and the 49 groups are 0.5 and -0.25. The absolute values
        // add up to 0.75, so the pattern passes.
        double total = 0.0;
        for (std::size_t i = 0; i < e.Count(49); ++i) {
            const double v = e.Real(49, i);
            // Even positions need a value of zero or more, odd ones a value below zero. A zero is
            // therefore fine as a dash but not as a gap.
            if ((i % 2 == 0) != (v >= 0.0))
                Error("linetype " + r.name + ": dashes must be positive and gaps negative", r.groups.front().line);
            total += std::fabs(v);
        }
        // The tolerance grows with the number of dashes, as each printed value brings its own
        // rounding: two dashes allow 0.00003. A pattern without dashes needs a length of about
        // zero.
        if (std::fabs(total - e.Real(40)) > 1e-5 * (1 + e.Count(49)))
            Error("linetype " + r.name + ": total length " + e.Str(40) + " is not the sum of its dashes",
                  r.groups.front().line);
    }

    void ReadBlocks()
    {
        while (IsZero("BLOCK")) {
            DxfEntity block = TakeEntity();
            // The entities inside a block are kept in its vertices list, the same member that
            // holds the points of a POLYLINE.
            ReadEntities(block.vertices);
            if (!IsZero("ENDBLK")) {
                Error("a block not closed by ENDBLK", AtEnd() ? 0 : Peek().line);
                return;
            }
            // Takes ENDBLK together with the groups that belong to it, so that the cursor lands on
            // the next group 0.
            TakeEntity();
            d.blocks.push_back(std::move(block));
        }
    }

    // Serves both the ENTITIES section and the inside of a block, so it stops at either ENDSEC or
    // ENDBLK and leaves the check of which one is due to its caller.
    void ReadEntities(std::vector<DxfEntity>& into)
    {
        static const std::set<std::string> known{"LINE", "CIRCLE", "ARC", "POLYLINE", "TEXT"};
        while (!AtEnd() && Peek().code == 0 && Peek().value != "ENDSEC" && Peek().value != "ENDBLK") {
            const std::size_t line = Peek().line;
            DxfEntity e = TakeEntity();
            // The entity has already been taken, so the loop moves on. It is reported and left out
            // of the result; a VERTEX or SEQEND outside a POLYLINE ends up here too.
            if (!known.count(e.type)) {
                Error("entity " + e.type + " where an entity may not stand", line);
                continue;
            }
            if (e.type == "POLYLINE") {
                if (!e.Has(66) || e.Int(66) != 1)
                    Error("a POLYLINE without 66 1", line);
                // Vertices are records of their own after the POLYLINE, gathered here until a
                // different type turns up.
                while (IsZero("VERTEX"))
                    e.vertices.push_back(TakeEntity());
                // SEQEND is checked but not stored; only the flag remains. Without it the POLYLINE
                // is still kept, with the flag left unset here.
                if (IsZero("SEQEND")) {
                    DxfEntity end = TakeEntity();
                    e.hasSeqEnd = true;
                    if (end.Layer() != e.Layer())
                        Error("a SEQEND on another layer than its POLYLINE", end.groups.front().line);
                    CheckCommon(end);
                } else {
                    Error("a POLYLINE not closed by SEQEND", AtEnd() ? line : Peek().line);
                }
                for (const DxfEntity& v : e.vertices) {
                    CheckCommon(v);
                    Require(v, {10, 20});
                    if (v.Layer() != e.Layer())
                        Error("a VERTEX on another layer than its POLYLINE", v.groups.front().line);
                }
            }
            CheckCommon(e);
            if (e.type == "LINE")
                Require(e, {10, 20, 11, 21});
            else if (e.type == "CIRCLE")
                Require(e, {10, 20, 40});
            else if (e.type == "ARC")
                Require(e, {10, 20, 40, 50, 51});
            else if (e.type == "TEXT")
                Require(e, {10, 20, 40, 1});
            // A missing radius was reported by Require, so the test for 40 avoids a second error.
            if ((e.type == "CIRCLE" || e.type == "ARC") && e.Has(40) && !(e.Real(40) > 0.0))
                Error(e.type + " with a radius that is not positive", line);
            // Must stay last, because the move empties the entity that the checks above read.
            into.push_back(std::move(e));
        }
    }

    // Reports each missing code separately, at the line where the entity begins.
    void Require(const DxfEntity& e, std::initializer_list<int> codes)
    {
        for (int code : codes)
            if (!e.Has(code))
                Error(e.type + " without group " + std::to_string(code), e.groups.front().line);
    }

    void CheckCommon(const DxfEntity& e)
    {
        const std::size_t line = e.groups.front().line;
        if (e.Count(8) != 1)
            Error(e.type + " without exactly one layer group", line);
        // Colour is optional. If given it must lie from 1 to 256, so 0 and negative numbers are
        // errors.
        if (e.Has(62)) {
            const int colour = e.Int(62);
            if (colour < 1 || colour > 256)
                Error(e.type + " with colour number " + std::to_string(colour) + ", not a colour", line);
        }
    }

    // Looking up a table with [] adds an empty one if it is absent, so the drawing holds LAYER and
    // LTYPE entries afterwards even when the input had none.
    void CheckReferences()
    {
        std::set<std::string> layers, linetypes;
        for (const DxfTableRecord& r : d.tables["LAYER"]) {
            layers.insert(r.name);
            DxfEntity e;
            e.groups = r.groups;
            if (e.Has(6))
                linetypes.insert("?" + e.Str(6));
        }
        // Has to come before the layers are checked, since a layer may use any linetype of the
        // table.
        for (const DxfTableRecord& r : d.tables["LTYPE"])
            linetypes.insert(r.name);
        for (const DxfTableRecord& r : d.tables["LAYER"]) {
            DxfEntity e;
            e.groups = r.groups;
            if (e.Has(6) && !linetypes.count(e.Str(6)))
                Error("layer " + r.name + " has the undefined linetype " + e.Str(6), r.groups.front().line);
        }
        // The current layer is checked only if the header sets it.
        if (d.header.count("$CLAYER") && !layers.count(d.HeaderString("$CLAYER", 8)))
            Error("$CLAYER names no layer", 0);
        // Names must match exactly, case included. BYLAYER gets no special treatment: it needs an
        // LTYPE record of that name. An entity without a layer is passed over here, as CheckCommon
        // has reported it.
        auto check = [&](const DxfEntity& e) {
            if (e.Has(8) && !layers.count(e.Layer()))
                Error(e.type + " on the undefined layer '" + e.Layer() + "'", e.groups.front().line);
            for (std::size_t i = 0; i < e.Count(6); ++i)
                if (!linetypes.count(e.Str(6, i)))
                    Error(e.type + " with the undefined linetype " + e.Str(6, i), e.groups.front().line);
        };
        for (const DxfEntity& e : d.entities) {
            check(e);
            for (const DxfEntity& v : e.vertices)
                check(v);
        }
        // Goes through the raw groups, so strings in skipped sections are checked as well. The
        // error names the line of the value, one below the code.
        const bool japanese = d.HeaderString("$DWGCODEPAGE", 3) == "ANSI_932";
        if (japanese)
            for (const DxfGroup& g : groups)
                if (TypeOfCode(g.code) == ValueType::String && !IsValidCp932(g.value))
                    Error("a string that is not valid in code page 932", g.line + 1);
    }
};

} // namespace

bool DxfEntity::Has(int code) const
{
    return Count(code) > 0;
}

std::size_t DxfEntity::Count(int code) const
{
    std::size_t n = 0;
    for (const DxfGroup& g : groups)
        n += g.code == code;
    return n;
}

// Counts from zero among the groups with this code. With nth 1 the first match only lowers the
// counter and the second is returned. Too few matches give an empty string.
std::string DxfEntity::Str(int code, std::size_t nth) const
{
    for (const DxfGroup& g : groups)
        if (g.code == code && nth-- == 0)
            return g.value;
    return {};
}

// A missing group reads as 0, so use Has where absence matters. strtod follows the C locale: under
// one with a decimal comma, "0.5" would read as 0.
double DxfEntity::Real(int code, std::size_t nth) const
{
    return std::strtod(Str(code, nth).c_str(), nullptr);
}

// As with Real, a missing group gives 0.
int DxfEntity::Int(int code, std::size_t nth) const
{
    return std::atoi(Str(code, nth).c_str());
}

std::vector<std::string> DxfDrawing::LayerNames() const
{
    std::vector<std::string> names;
    if (auto it = tables.find("LAYER"); it != tables.end())
        for (const DxfTableRecord& r : it->second)
            names.push_back(r.name);
    return names;
}

// Returns the first match, or null if the table or the record is missing. The pointer goes into
// this drawing and must not outlive it or a change to the table.
const DxfTableRecord* DxfDrawing::Record(const std::string& table, const std::string& name) const
{
    auto it = tables.find(table);
    if (it == tables.end())
        return nullptr;
    for (const DxfTableRecord& r : it->second)
        if (r.name == name)
            return &r;
    return nullptr;
}

// An empty layer matches entities on every layer. Only the top-level list is searched, not
// vertices or block contents, and the pointers hold as long as that list is unchanged.
std::vector<const DxfEntity*> DxfDrawing::Find(const std::string& type, const std::string& layer) const
{
    std::vector<const DxfEntity*> out;
    for (const DxfEntity& e : entities)
        if (e.type == type && (layer.empty() || e.Layer() == layer))
            out.push_back(&e);
    return out;
}

// A POLYLINE counts once, whatever its number of vertices.
std::map<std::pair<std::string, std::string>, int> DxfDrawing::CountByLayerAndType() const
{
    std::map<std::pair<std::string, std::string>, int> counts;
    for (const DxfEntity& e : entities)
        ++counts[{e.Layer(), e.type}];
    return counts;
}

// A missing variable and a missing code both give an empty string; header.count tells them apart.
std::string DxfDrawing::HeaderString(const std::string& variable, int code) const
{
    auto it = header.find(variable);
    if (it == header.end())
        return {};
    for (const DxfGroup& g : it->second)
        if (g.code == code)
            return g.value;
    return {};
}

double DxfDrawing::HeaderReal(const std::string& variable, int code) const
{
    return std::strtod(HeaderString(variable, code).c_str(), nullptr);
}

// The result comes back even for broken input, so callers need to look at its errors before
// relying on the rest.
DxfDrawing ReadDxfForTest(const std::string& bytes)
{
    return Reader(bytes).Read();
}

// Each error ends with a newline, and a drawing without errors gives an empty string.
std::string JoinErrors(const DxfDrawing& d)
{
    std::string all;
    for (const std::string& e : d.errors)
        all += e + "\n";
    return all;
}
