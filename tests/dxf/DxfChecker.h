#pragma once
// A small DXF reader of its own for the tests: a second reading of what the
// writer wrote, sharing none of its code. It takes the file apart into
// group-code/value pairs and checks what other programs rely on: CR LF line
// ends, right-aligned group codes, values that parse as their group code's
// type, sections opened and closed in order, tables whose record counts
// match, linetypes whose dash counts and totals add up, unique handles,
// polylines closed by SEQEND with nothing stray between, entities on layers
// and linetypes that the tables define, colour numbers that are real
// colours (never 0, "by block"), strings valid in the declared code page,
// and EOF at the very end. Every problem found is listed in errors.

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct DxfGroup {
    int code = 0;
    std::string value;
    std::size_t line = 0;   // 1-based line of the group code
};

struct DxfEntity {
    std::string type;
    std::vector<DxfGroup> groups;
    std::vector<DxfEntity> vertices;   // a POLYLINE's VERTEX entities
    bool hasSeqEnd = false;

    bool Has(int code) const;
    std::size_t Count(int code) const;
    // The nth value of the group (0 first); reals and integers parsed.
    std::string Str(int code, std::size_t nth = 0) const;
    double Real(int code, std::size_t nth = 0) const;
    int Int(int code, std::size_t nth = 0) const;
    std::string Layer() const { return Str(8); }
};

struct DxfTableRecord {
    std::string name;
    std::vector<DxfGroup> groups;
};

struct DxfDrawing {
    std::vector<std::string> errors;
    std::vector<std::string> sections;                         // in file order
    std::map<std::string, std::vector<DxfGroup>> header;       // variable -> its groups
    std::map<std::string, std::vector<DxfTableRecord>> tables; // table name -> records
    std::vector<DxfEntity> blocks;
    std::vector<DxfEntity> entities;

    std::vector<std::string> LayerNames() const;
    const DxfTableRecord* Record(const std::string& table, const std::string& name) const;
    // Entities of the type (on the layer, when given).
    std::vector<const DxfEntity*> Find(const std::string& type, const std::string& layer = {}) const;
    // How many entities of each type lie on each layer.
    std::map<std::pair<std::string, std::string>, int> CountByLayerAndType() const;
    std::string HeaderString(const std::string& variable, int code) const;
    double HeaderReal(const std::string& variable, int code) const;
};

DxfDrawing ReadDxfForTest(const std::string& bytes);

// All errors as one text, for assertion messages.
std::string JoinErrors(const DxfDrawing& d);
