// Laying out the texts of a classic drawing in its document.

#include "formats/classic/ClassicLabelLayout.h"

#include "dims/VQAngularDim.h"
#include "dims/VQAssocDim.h"
#include "model/ShapeKinds.h"
#include "model/VQDimStr.h"
#include "document/SolvaneDoc.h"
#include "model/VQGroupShape.h"
#include "platform/DC.h"
#include "render/DocMapper.h"
#include "render/DrawContext.h"

#include <cstdlib>

namespace {

// The shape points of a dimension's line ends and its text anchor.
constexpr int kDimLineStart = 3;
constexpr int kDimLineEnd = 4;
constexpr int kDimTextAnchor = 7;

} // namespace

// Labels come first, then dimensions, then the groups, whose extents are taken from members and so
// must wait until those are laid out. With no labels and no dimensions, groups are left alone too.
void LayOutClassicTexts(ClassicPendingTexts& texts, CSolvaneDoc& doc)
{
    if (texts.labels.empty() && texts.dimensions.empty())
        return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CDocMapper mapper(&doc);
    CDrawContext context(&dc, &mapper, &doc.Tables());
    for (auto& [label, value] : texts.labels) {
        label->SetTexts(context, value, CString(), CString());
        label->UpdateExtents();
    }
    std::vector<LongPoint> stored;
    for (NativeLayerState::PendingDimension& pending : texts.dimensions) {
        CVQAssocDim& dim = *pending.dimension;
        if (CVQDimStr* text = dim.GetDimStr()) {
            // The dimension's own standard is lent to the shared context for this one call and
            // withdrawn after it, so it cannot reach the next text.
            context.m_pDimStandard = &dim.m_standard;
            text->SetTexts(context, pending.value, pending.tolerance1, pending.tolerance2);
            context.m_pDimStandard = nullptr;
        }
        // The points must be copied before ApplyDimFormat, which lays the dimension out anew; they
        // serve as the yardstick below and are put back afterwards.
        stored.clear();
        for (int i = 0; i < dim.GetNumShapePoints(); ++i)
            stored.push_back(dim.GetShapePoint(i));
        // An angular dimension measures the smaller angle or the other one,
        // which the files do not say: the one whose dimension line ends
        // come nearer to the stored ones.
        if (auto* angular = ShapeAs<CVQAngularDim>(&dim)) {
            // Adds up the horizontal and vertical distances of both line ends, so ends off by (1,
            // 0) and (0, 2) give 3. It then restores the stored points, so the second trial starts
            // from the same state as the first.
            const auto miss = [&] {
                std::uint64_t d = 0;
                for (int i : {kDimLineStart, kDimLineEnd}) {
                    if (std::size_t(i) >= stored.size())
                        continue;
                    const LongPoint p = angular->GetShapePoint(i);
                    const LongPoint q = stored[std::size_t(i)];
                    d += std::uint64_t(std::llabs(std::int64_t(p.x) - q.x) + std::llabs(std::int64_t(p.y) - q.y));
                }
                for (int i = 0; i < int(stored.size()); ++i)
                    angular->SetShapePoint(i, stored[std::size_t(i)]);
                return d;
            };
            angular->m_smallAngle = 1;
            angular->ApplyDimFormat(mapper);
            const std::uint64_t small = miss();
            angular->m_smallAngle = 0;
            angular->ApplyDimFormat(mapper);
            const std::uint64_t other = miss();
            // A tie keeps the smaller angle. The last trial used the other one, so the layout
            // below has to run again with the flag chosen here.
            angular->m_smallAngle = other < small ? 0 : 1;
        }
        dim.ApplyDimFormat(mapper);
        for (int i = 0; i < int(stored.size()); ++i) {
            // Every stored point returns except the text anchor, which keeps the place the new
            // layout gave it.
            if (i != kDimTextAnchor)
                dim.SetShapePoint(i, stored[std::size_t(i)]);
        }
        dim.UpdateExtents();
    }
    if (!texts.dimensions.empty()) {
        for (CVQGroupShape* group : texts.groups) {
            group->UpdateExtentsFromMembers();
            // The same code is set again on purpose, after the extents have been renewed, so that
            // a centre datum follows them.
            if (group->m_datumCode == CVQShape::kDatumCenter)
                group->SetDatumCode(CVQShape::kDatumCenter);
        }
    }
}
