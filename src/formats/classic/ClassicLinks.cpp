/*
 * Converts between a layer's vertex links and the big-endian bytes of Link resources: a 24-byte
 * header whose last four bytes are the record kind, then 12-byte items. Writing drops null and
 * live links, cuts the rest into runs of equal m_key and lets the first link of a run choose the
 * records it becomes. Reading takes one resource at a time, appends to the caller's list and uses
 * the flags and the item positions to tell the real links from the accompanying ones. The order of
 * links within a group carries meaning both ways, so the list must not be sorted or regrouped
 * between the two.
 */
#include "formats/classic/ClassicLinks.h"

#include "model/LinkVertex.h"

namespace {

constexpr DWORD kLinkSignature = FourCC("VQ40");
constexpr std::size_t kLinkHeaderSize = 24;
constexpr std::size_t kLinkItemSize = 12;

enum LinkRecordKind : std::uint32_t {
    kLinkPlain = 0,
    kLinkDimensionOld = 1,
    kLinkAttached = 2,
    kLinkPlainOld = 3,
    kLinkDimension = 4,
};

struct LinkItem {
    std::int32_t number;
    std::int32_t vertex;
    std::int32_t flag;
};

// The bytes before the items must add up to kLinkHeaderSize, with the kind at offset 20, because
// ParseLinkRecord reads both by position.
std::vector<BYTE> Record(std::uint32_t kind, const std::vector<LinkItem>& items)
{
    std::vector<BYTE> out;
    AppendBE32(out, kLinkSignature);
    AppendBE16(out, 944);
    AppendBE16(out, 0);
    AppendBE32(out, 0);
    AppendBE32(out, 0);
    AppendBE32(out, 0);
    AppendBE32(out, kind);
    for (const LinkItem& item : items) {
        AppendBE32(out, std::uint32_t(item.number));
        AppendBE32(out, std::uint32_t(item.vertex));
        AppendBE32(out, std::uint32_t(item.flag));
    }
    return out;
}

// An item of a plain link: a negative vertex is written as 0 with flag 1.
LinkItem PlainItem(const CLinkVertex& link)
{
    return link.m_vertex < 0 ? LinkItem{link.m_number, 0, 1} : LinkItem{link.m_number, link.m_vertex, 0};
}

} // namespace

std::vector<std::vector<BYTE>> BuildLinkRecords(const std::vector<std::unique_ptr<CLinkVertex>>& links)
{
    // Only links whose objects wrote a record carry a shape number.
    std::vector<const CLinkVertex*> numbered;
    for (const auto& link : links) {
        if (link && !link->m_live)
            numbered.push_back(link.get());
    }
    std::vector<std::vector<BYTE>> out;
    std::size_t i = 0;
    while (i < numbered.size()) {
        std::size_t end = i + 1;
        // Only neighbours are compared, so two runs of the same key with another key between them
        // become separate groups.
        while (end < numbered.size() && numbered[end]->m_key == numbered[i]->m_key)
            ++end;
        const std::vector<const CLinkVertex*> group(numbered.begin() + std::ptrdiff_t(i),
                                                    numbered.begin() + std::ptrdiff_t(end));
        i = end;
        if (group.front()->m_key < 0) {
            // A dimension's group: its own link t, then f and v of the edge.
            if (group.size() < 3)
                continue;
            const CLinkVertex& t = *group[0];
            const CLinkVertex& f = *group[1];
            const CLinkVertex& v = *group[2];
            // Each of these two records has a single item with flag 0, and the reader needs two of
            // those to make links, so it gets nothing from them.
            out.push_back(Record(kLinkPlain, {{f.m_number, f.m_vertex, 0}, {t.m_number, t.m_vertex, 1}}));
            out.push_back(Record(kLinkPlain, {{v.m_number, v.m_vertex, 0}, {t.m_number, t.m_vertex, 1}}));
            // The reader takes the last three items from the back, which gives t, f, v again, the
            // order this branch expects on the next write.
            out.push_back(Record(kLinkDimension, {{t.m_number, t.m_vertex, 0},
                                                  {v.m_number, v.m_vertex, 1},
                                                  {f.m_number, f.m_vertex, 1},
                                                  {t.m_number, t.m_vertex, 1}}));
        } else if (group.front()->m_vertex == -3) {
            if (group.size() < 2)
                continue;
            const CLinkVertex& t = *group[0];
            const CLinkVertex& f = *group[1];
            // The f item is flagged, so each of these three records also has one item with flag 0
            // and yields no links.
            for (int vertex = 2; vertex >= 0; --vertex)
                out.push_back(Record(kLinkPlain, {{t.m_number, vertex, 0}, {f.m_number, 0, 1}}));
            std::vector<LinkItem> items = {{f.m_number, 0, 0}, {t.m_number, 0, 1}};
            for (std::size_t k = 2; k < group.size(); ++k)
                items.push_back(PlainItem(*group[k]));
            out.push_back(Record(kLinkAttached, items));
        } else {
            std::vector<LinkItem> items;
            for (const CLinkVertex* link : group)
                items.push_back(PlainItem(*link));
            out.push_back(Record(kLinkPlain, items));
        }
    }
    return out;
}

void ParseLinkRecord(const ClassicResource& resource, std::vector<std::unique_ptr<CLinkVertex>>& out)
{
    if (resource.data.size() < kLinkHeaderSize)
        throw ClassicFileDamaged(resource.dataOffset + resource.data.size());
    const std::uint32_t kind = GetBE32(resource.data.data() + 20);
    // The division rounds down: 30 bytes after the header give two items and the last six bytes
    // are ignored.
    const std::size_t n = (resource.data.size() - kLinkHeaderSize) / kLinkItemSize;
    // The lambda does not check k against n; each caller below does so before asking.
    const auto item = [&](std::size_t k) {
        const BYTE* p = resource.data.data() + kLinkHeaderSize + kLinkItemSize * k;
        return LinkItem{std::int32_t(GetBE32(p)), std::int32_t(GetBE32(p + 4)), std::int32_t(GetBE32(p + 8))};
    };
    const auto add = [&](std::int32_t key, std::int32_t number, std::int32_t vertex) {
        auto link = std::make_unique<CLinkVertex>();
        link->m_key = key;
        link->m_number = number;
        link->m_vertex = vertex;
        link->m_live = false;
        out.push_back(std::move(link));
    };
    const std::int32_t id = resource.id;
    switch (kind) {
    case kLinkDimensionOld:
    case kLinkDimension:
        if (n >= 3) {
            for (std::size_t k = n; k > n - 3; --k) {
                const LinkItem it = item(k - 1);
                // The negated id marks the group as a dimension's: resource 256 gives key -256,
                // which leads BuildLinkRecords back into its dimension branch.
                add(-id, it.number, it.vertex);
            }
        }
        break;
    case kLinkAttached:
        if (n >= 2) {
            // Vertex -3 on the first link is what makes BuildLinkRecords choose the attached
            // branch again. The last item goes first, so a record of f, t comes back as t, f.
            add(id, item(n - 1).number, -3);
            add(id, item(n - 2).number, -3);
        }
        break;
    case kLinkPlain:
    case kLinkPlainOld: {
        std::vector<LinkItem> taken;
        for (std::size_t k = 0; k < n; ++k) {
            const LinkItem it = item(k);
            // PlainItem flags links with a negative vertex, so those are not read back: items with
            // flags 0, 1, 0 give two links, items with flags 0, 1 give none.
            if (it.flag == 0)
                taken.push_back(it);
        }
        // A single link ties nothing.
        if (taken.size() >= 2) {
            for (const LinkItem& it : taken)
                add(id, it.number, it.vertex);
        }
        break;
    }
    // An unknown kind adds no links and is not treated as damage.
    default:
        break;
    }
}
