// The import's block references and multiple inserts. The import keeps no
// blocks: each reference becomes a group holding converted copies of its
// block's entities, placed by the reference's transform; a multiple insert
// becomes one group holding every cell. Blocks inside blocks convert the
// same way with the outer reference's context saved and restored, so that
// transforms, scales, ByBlock colours and the layer "0" rule nest.

#include "formats/dxf/OpenDWGio.h"

#include "model/VQGroupShape.h"

#include <cmath>
#include <memory>

namespace {

// The members of a group being made: deleted with it unless handed over,
// so that a refusal in the middle of a block leaves nothing behind.
class GroupMembers {
public:
    GroupMembers() = default;
    ~GroupMembers()
    {
        for (CVQShape* shape : m_members)
            delete shape;
    }
    GroupMembers(const GroupMembers&) = delete;
    GroupMembers& operator=(const GroupMembers&) = delete;

    std::vector<CVQShape*>* List() { return &m_members; }
    bool Empty() const { return m_members.empty(); }
    // The group of the members, the last made at the head (frontmost).
    std::unique_ptr<CVQGroupShape> MakeGroup()
    {
        std::vector<CVQShape*> headFirst(m_members.rbegin(), m_members.rend());
        m_members.clear();
        return std::make_unique<CVQGroupShape>(headFirst);
    }

private:
    std::vector<CVQShape*> m_members;
};

// The context a reference changes for the length of its contents.
struct SavedContext {
    AffineMatrix xform;
    std::vector<CVQShape*>* group;
    std::int16_t byBlockColor;
    std::int32_t byBlockTrueColour;
    const cad::Layer* layerRecord;
    const cad::Layer* layerZeroTarget;
    const cad::BlockReference* blockRef;
    double scale;
};

SavedContext Save(const COpenDWGio& io)
{
    return {io.m_xform,         io.m_pGroup,           io.m_byBlockColor, io.m_byBlockTrueColour,
            io.m_pLayerRecord,  io.m_pLayerZeroTarget, io.m_pBlockRef,    io.m_scale};
}

void Restore(COpenDWGio& io, const SavedContext& s)
{
    io.m_xform = s.xform;
    io.m_pGroup = s.group;
    io.m_byBlockColor = s.byBlockColor;
    io.m_byBlockTrueColour = s.byBlockTrueColour;
    io.m_pLayerRecord = s.layerRecord;
    io.m_pLayerZeroTarget = s.layerZeroTarget;
    io.m_pBlockRef = s.blockRef;
    io.m_scale = s.scale;
}

// The scale a reference gives the lengths inside it that have no direction
// (polyline widths): the mean of its scale factors. A mirrored reference
// (a negative factor) keeps its widths.
double MeanScale(const cad::BlockReference& e)
{
    const double mean = (std::fabs(e.scale.x) + std::fabs(e.scale.y)) * 0.5;
    return std::isfinite(mean) ? mean : 1.0;
}

} // namespace

AffineMatrix COpenDWGio::BlockTransform(const cad::BlockReference& e, const cad::Point3& p) const
{
    cad::Point3 base;
    if (e.block >= 0 && std::size_t(e.block) < m_pDb->blocks.size())
        base = m_pDb->blocks[std::size_t(e.block)].base;
    // Block coordinates about the base point, scaled, turned
    // counterclockwise in the reference's plane, then into the world by the
    // plane's axes (seen from above: a plane seen from below mirrors x).
    const cad::ObjectAxes axes(e.normal);
    const double c = std::cos(e.rotation);
    const double s = std::sin(e.rotation);
    AffineMatrix m;
    // The images of the block's unit vectors.
    const cad::Point3 ux = axes.ToWorld(c * e.scale.x, s * e.scale.x, 0.0);
    const cad::Point3 uy = axes.ToWorld(-s * e.scale.y, c * e.scale.y, 0.0);
    m.a = ux.x;
    m.b = ux.y;
    m.c = uy.x;
    m.d = uy.y;
    m.tx = p.x - (m.a * base.x + m.c * base.y);
    m.ty = p.y - (m.b * base.x + m.d * base.y);
    return AffineMatrix::Multiply(m, m_xform);
}

void COpenDWGio::ConvertBlockContents(std::int32_t block)
{
    if (block < 0 || std::size_t(block) >= m_pDb->blocks.size())
        return;
    const cad::Block& b = m_pDb->blocks[std::size_t(block)];
    // The budgets were checked on the whole database; these hold the
    // recursion itself to them whatever filled it.
    for (std::int32_t open : m_openBlocks) {
        if (open == block)
            throw cad::ImportError(cad::ImportError::Cause::SelfContaining, b.name);
    }
    if (int(m_openBlocks.size()) >= cad::Limits{}.maxNesting)
        throw cad::ImportError(cad::ImportError::Cause::TooDeep, std::to_string(cad::Limits{}.maxNesting));
    m_openBlocks.push_back(block);
    for (const std::unique_ptr<cad::Entity>& entity : b.entities) {
        ConvertEntity(*entity);
        if (m_abort)
            break;
    }
    m_openBlocks.pop_back();
}

void COpenDWGio::NoteMissingBlock(const cad::BlockReference& e)
{
    if (e.block >= 0 && std::size_t(e.block) < m_pDb->blocks.size())
        return;
    ++m_missingReferences;
    if (m_missingBlockSet.insert(e.blockName).second)
        m_missingBlocks.push_back(e.blockName);
}

void COpenDWGio::ConvertBlockReference(const cad::BlockReference& e, CLayer* layer)
{
    NoteMissingBlock(e);
    GroupMembers members;
    const SavedContext saved = Save(*this);
    m_byBlockTrueColour = ResolveTrueColour(e, false);
    m_byBlockColor = ResolveColorIndex(e.colour, false);
    m_pGroup = members.List();
    m_pBlockRef = &e;
    const cad::Layer* record = m_pLayerRecord;
    if (record && record->name != "0")
        m_pLayerZeroTarget = record;
    m_xform = BlockTransform(e, e.position);
    m_scale = MeanScale(e) * m_scale;
    ConvertBlockContents(e.block);
    // Attributes carry their own drawing positions.
    m_xform = saved.xform;
    for (const auto& attribute : e.attributes) {
        if (m_abort)
            break;
        ConvertEntity(*attribute);
    }
    Restore(*this, saved);
    if (members.Empty())
        return;
    std::unique_ptr<CVQGroupShape> group = members.MakeGroup();
    group->UpdateExtents();
    // The group keeps its members' pens and no datum of its own; it goes
    // behind everything on its layer (or at the head of the enclosing group).
    if (m_pGroup)
        m_pGroup->push_back(group.release());
    else
        m_targets[layer].back.push_back(group.release());
}

void COpenDWGio::ConvertMInsertBlock(const cad::MInsertBlock& e, CLayer* layer)
{
    NoteMissingBlock(e);
    GroupMembers members;
    const SavedContext saved = Save(*this);
    const cad::Layer* record = m_pLayerRecord;
    if (record && record->name != "0")
        m_pLayerZeroTarget = record;
    m_pBlockRef = &e;
    m_scale = MeanScale(e) * m_scale;
    const double c = std::cos(e.rotation);
    const double s = std::sin(e.rotation);
    const cad::ObjectAxes axes(e.normal);
    const int columns = std::max(e.columns, 1);
    const int rows = std::max(e.rows, 1);
    for (int i = 0; i < columns && !m_abort; ++i) {
        for (int j = 0; j < rows && !m_abort; ++j) {
            m_byBlockTrueColour = ResolveTrueColour(e, false);
            m_byBlockColor = ResolveColorIndex(e.colour, false);
            m_pGroup = members.List();
            // The cell's offset along the turned row and column directions.
            const double ox = i * e.columnSpacing;
            const double oy = j * e.rowSpacing;
            const cad::Point3 shift = axes.ToWorld(ox * c - oy * s, ox * s + oy * c, 0.0);
            const cad::Point3 at{e.position.x + shift.x, e.position.y + shift.y, e.position.z + shift.z};
            m_xform = BlockTransform(e, at);
            ConvertBlockContents(e.block);
            m_xform = saved.xform;
            m_byBlockColor = saved.byBlockColor;
            m_byBlockTrueColour = saved.byBlockTrueColour;
            m_pGroup = saved.group;
            m_pLayerRecord = record;
        }
    }
    // The attributes once, into the group.
    m_pGroup = members.List();
    for (const auto& attribute : e.attributes) {
        if (m_abort)
            break;
        ConvertEntity(*attribute);
    }
    Restore(*this, saved);
    if (members.Empty())
        return;
    std::unique_ptr<CVQGroupShape> group = members.MakeGroup();
    group->UpdateExtents();
    AddShapeToTarget(layer, group.release());
}
