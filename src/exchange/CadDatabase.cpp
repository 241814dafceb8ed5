#include "exchange/CadDatabase.h"

#include <algorithm>

namespace cad {

namespace {

std::string UpperAscii(std::string_view name)
{
    std::string key(name);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return key;
}

// Counts saturate here, well above any budget, so that no product of a
// hostile file's numbers wraps around.
constexpr std::uint64_t kCountCap = std::uint64_t(1) << 62;

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > kCountCap - std::min(b, kCountCap) ? kCountCap : a + b;
}

std::uint64_t SaturatingMul(std::uint64_t a, std::uint64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return a > kCountCap / b ? kCountCap : a * b;
}

// The copies a multiple insert makes: rows x columns, each at least 1.
std::uint64_t Copies(const MInsertBlock& m)
{
    return std::uint64_t(std::max(m.rows, 1)) * std::uint64_t(std::max(m.columns, 1));
}

template <class F>
void ForEachEntity(Database& db, F f)
{
    for (auto& e : db.modelSpace)
        f(*e);
    for (Block& b : db.blocks)
        for (auto& e : b.entities)
            f(*e);
}

} // namespace

std::optional<std::int32_t> NameIndex::Find(std::string_view name) const
{
    const auto it = m_map.find(UpperAscii(name));
    if (it == m_map.end())
        return std::nullopt;
    return it->second;
}

bool NameIndex::Add(std::string_view name, std::int32_t position)
{
    return m_map.emplace(UpperAscii(name), position).second;
}

namespace {

// Appends the record to the table unless its name is there already.
template <class Record>
std::int32_t AddRecord(std::vector<Record>& table, NameIndex& index, Record record)
{
    if (const auto found = index.Find(record.name))
        return *found;
    const auto position = std::int32_t(table.size());
    index.Add(record.name, position);
    table.push_back(std::move(record));
    return position;
}

} // namespace

std::int32_t Database::AddLayer(Layer layer)
{
    return AddRecord(layers, m_layerIndex, std::move(layer));
}

std::int32_t Database::AddLinetype(Linetype linetype)
{
    return AddRecord(linetypes, m_linetypeIndex, std::move(linetype));
}

std::int32_t Database::AddTextStyle(TextStyle style)
{
    return AddRecord(textStyles, m_styleIndex, std::move(style));
}

std::int32_t Database::AddBlock(Block block)
{
    // A block of a name already taken is kept all the same (its entities
    // may be named by what was read), but its name finds the first.
    const auto position = std::int32_t(blocks.size());
    m_blockIndex.Add(block.name, position);
    blocks.push_back(std::move(block));
    m_boxStates.clear();
    m_blockBoxes.clear();
    return position;
}

std::int32_t Database::LayerFor(std::string_view name)
{
    if (const auto found = FindLayer(name))
        return *found;
    Layer layer;
    layer.name = std::string(name);
    return AddLayer(std::move(layer));
}

void Database::PutLayerZeroFirst()
{
    const std::int32_t zero = LayerFor("0");
    if (zero == 0)
        return;
    // Layer "0" moves to the front; those before it move one back.
    std::rotate(layers.begin(), layers.begin() + zero, layers.begin() + zero + 1);
    m_layerIndex.Clear();
    for (std::size_t i = 0; i < layers.size(); ++i)
        m_layerIndex.Add(layers[i].name, std::int32_t(i));
    const auto moved = [zero](std::uint32_t layer) {
        if (layer == std::uint32_t(zero))
            return std::uint32_t(0);
        return layer < std::uint32_t(zero) ? layer + 1 : layer;
    };
    ForEachEntity(*this, [&](Entity& e) {
        e.layer = moved(e.layer);
        if (e.IsBlockReference())
            for (auto& a : static_cast<BlockReference&>(e).attributes)
                a->layer = moved(a->layer);
    });
}

bool Database::BlockBox(std::int32_t block, Extents& out) const
{
    return BlockBoxAt(block, out, 1);
}

bool Database::BlockBoxAt(std::int32_t block, Extents& out, int depth) const
{
    if (block < 0 || std::size_t(block) >= blocks.size())
        return false;
    if (m_boxStates.size() != blocks.size()) {
        m_boxStates.assign(blocks.size(), BoxState::Unknown);
        m_blockBoxes.assign(blocks.size(), Extents{});
    }
    const auto at = std::size_t(block);
    switch (m_boxStates[at]) {
    case BoxState::Known:
        out = m_blockBoxes[at];
        return true;
    case BoxState::Open:
    case BoxState::None:
        return false;
    case BoxState::Unknown:
        break;
    }
    // Deeper than the budget: nothing, and not kept (a shallower way in
    // may still see it whole).
    if (depth > Limits{}.maxNesting)
        return false;
    m_boxStates[at] = BoxState::Open;
    Extents box;
    bool any = false;
    for (const std::unique_ptr<Entity>& e : blocks[at].entities) {
        Extents part;
        bool has = false;
        if (e->IsBlockReference()) {
            const auto& ref = static_cast<const BlockReference&>(*e);
            Extents inner;
            if (BlockBoxAt(ref.block, inner, depth + 1)) {
                has = true;
                part = {ref.BlockToWorld(*this, inner.min), ref.BlockToWorld(*this, inner.min)};
                for (int k = 0; k < 8; ++k)
                    part.Add(ref.BlockToWorld(*this, {(k & 1) ? inner.max.x : inner.min.x,
                                                      (k & 2) ? inner.max.y : inner.min.y,
                                                      (k & 4) ? inner.max.z : inner.min.z}));
            }
        } else {
            has = e->GetGeomExtents(*this, part);
        }
        if (!has)
            continue;
        if (any) {
            box.Add(part);
        } else {
            box = part;
            any = true;
        }
    }
    m_boxStates[at] = any ? BoxState::Known : BoxState::None;
    m_blockBoxes[at] = box;
    if (any)
        out = box;
    return any;
}

std::string_view Database::LinetypeName(std::int32_t linetype) const
{
    if (linetype == kLinetypeByBlock)
        return "BYBLOCK";
    if (linetype >= 0 && std::size_t(linetype) < linetypes.size())
        return linetypes[std::size_t(linetype)].name;
    return "BYLAYER";
}

std::uint64_t Database::CheckBudgets(const Limits& limits) const
{
    // Only what the import expands is held to the budgets: model space and
    // the blocks its references reach, through any depth of references. A
    // block nothing inserts (or that only a dimension names, whose block is
    // not copied) is never expanded, whatever it holds.
    //
    // Multiple inserts first: their rows x columns alone may be beyond the
    // budget, whatever their block holds.
    const auto checkCopies = [&](const Entity& e) {
        if (e.Type() != EntityType::MInsertBlock)
            return;
        const std::uint64_t copies = Copies(static_cast<const MInsertBlock&>(e));
        if (copies > limits.maxInsertCopies)
            throw ImportError(ImportError::Cause::InsertTooLarge, std::to_string(copies));
    };
    for (const auto& e : modelSpace)
        checkCopies(*e);

    // Each block model space reaches once, depth first without recursion (a
    // hostile file may chain any number of blocks): what inserting it once
    // makes, and how deep the inserts inside it nest.
    const std::size_t n = blocks.size();
    enum : std::uint8_t { kNew, kOpen, kDone };
    std::vector<std::uint8_t> state(n, kNew);
    std::vector<std::uint64_t> count(n, 0);
    std::vector<int> depth(n, 0);
    struct Frame {
        std::size_t block;
        std::size_t next;   // the entity to look at next
    };
    std::vector<Frame> stack;
    const auto referenced = [&](const Entity& e) -> std::int32_t {
        if (!e.IsBlockReference())
            return -1;
        const std::int32_t b = static_cast<const BlockReference&>(e).block;
        return (b >= 0 && std::size_t(b) < n) ? b : -1;
    };
    // What one entity of a block makes, its block being done.
    const auto made = [&](const Entity& e) -> std::uint64_t {
        if (!e.IsBlockReference())
            return 1;
        const auto& ref = static_cast<const BlockReference&>(e);
        const std::int32_t b = referenced(e);
        std::uint64_t inner = b >= 0 ? count[std::size_t(b)] : 0;
        if (e.Type() == EntityType::MInsertBlock)
            inner = SaturatingMul(inner, Copies(static_cast<const MInsertBlock&>(e)));
        return SaturatingAdd(SaturatingAdd(inner, 1), ref.attributes.size());
    };
    for (const auto& reference : modelSpace) {
        const std::int32_t first = referenced(*reference);
        if (first < 0 || state[std::size_t(first)] != kNew)
            continue;
        const auto root = std::size_t(first);
        state[root] = kOpen;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            const Block& block = blocks[top.block];
            if (top.next < block.entities.size()) {
                const Entity& e = *block.entities[top.next];
                const std::int32_t b = referenced(e);
                if (b >= 0 && state[std::size_t(b)] != kDone) {
                    if (state[std::size_t(b)] == kOpen)
                        throw ImportError(ImportError::Cause::SelfContaining, blocks[std::size_t(b)].name);
                    if (int(stack.size()) >= limits.maxNesting)
                        throw ImportError(ImportError::Cause::TooDeep, std::to_string(limits.maxNesting));
                    state[std::size_t(b)] = kOpen;
                    stack.push_back({std::size_t(b), 0});
                    continue;
                }
                ++top.next;
                continue;
            }
            // Every block it inserts is done: sum it up.
            std::uint64_t total = 0;
            int deepest = 0;
            for (const auto& e : block.entities) {
                checkCopies(*e);
                total = SaturatingAdd(total, made(*e));
                const std::int32_t b = referenced(*e);
                if (b >= 0)
                    deepest = std::max(deepest, depth[std::size_t(b)] + 1);
            }
            count[top.block] = total;
            depth[top.block] = deepest;
            state[top.block] = kDone;
            stack.pop_back();
        }
    }

    std::uint64_t total = 0;
    for (const auto& e : modelSpace) {
        const std::int32_t b = referenced(*e);
        if (b >= 0 && depth[std::size_t(b)] + 1 > limits.maxNesting)
            throw ImportError(ImportError::Cause::TooDeep, std::to_string(limits.maxNesting));
        total = SaturatingAdd(total, made(*e));
    }
    if (total > limits.maxEntities)
        throw ImportError(ImportError::Cause::TooManyEntities, std::to_string(limits.maxEntities));
    return total;
}

} // namespace cad
