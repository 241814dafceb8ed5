// Feeds arbitrary bytes to the DXF reader: it must read them or refuse
// them without reading or writing out of bounds, leaking, recursing without
// end or allocating beyond what the bytes justify; what it reads must hold
// together (every layer, line type and block an entity names exists) and
// keep to the budgets.

#include "SanitizerOptions.h"
#include "exchange/DxfReader.h"

#include <cstddef>
#include <cstdint>

namespace {

void CheckEntity(const cad::Database& db, const cad::Entity& e)
{
    if (e.layer >= db.layers.size())
        __builtin_trap();
    if (e.linetype != cad::kLinetypeByLayer && e.linetype != cad::kLinetypeByBlock
        && (e.linetype < 0 || std::size_t(e.linetype) >= db.linetypes.size()))
        __builtin_trap();
    if (e.IsBlockReference()) {
        const auto& ref = static_cast<const cad::BlockReference&>(e);
        if (ref.block < -1 || (ref.block >= 0 && std::size_t(ref.block) >= db.blocks.size()))
            __builtin_trap();
        for (const auto& a : ref.attributes)
            CheckEntity(db, *a);
    }
    cad::Extents box;
    e.GetGeomExtents(db, box);
    if (e.Type() == cad::EntityType::LwPolyline) {
        const auto& p = static_cast<const cad::LwPolyline&>(e);
        for (int i = 0; i < p.NumVerts(); ++i)
            if (p.GetSegmentType(i) == cad::SegmentType::Arc)
                p.GetArcSegment(i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Small budgets, so that a run spends its time on the reader's paths
    // rather than on making large drawings.
    cad::Limits limits;
    limits.maxEntities = 20000;
    limits.maxInsertCopies = 1000;
    try {
        const auto db = ReadDxf(std::span<const unsigned char>(data, size), limits);
        if (db->layers.empty() || db->layers[0].name != "0")
            __builtin_trap();
        for (const auto& e : db->modelSpace)
            CheckEntity(*db, *e);
        for (const cad::Block& b : db->blocks)
            for (const auto& e : b.entities)
                CheckEntity(*db, *e);
        if (db->CheckBudgets(limits) > limits.maxEntities)
            __builtin_trap();
    } catch (const cad::ImportError&) {
    }
    return 0;
}
