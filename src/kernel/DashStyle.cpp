/*
 * Builds the 16 dash records on the first call and returns a reference to that same constant table
 * from then on.
 */
#include "kernel/DashStyle.h"

#include <cstddef>
#include <initializer_list>

namespace {

// Bytes past the given lengths keep their default 0xFF, so {6, 2} gives count 2, then 6, 2 and
// thirteen 0xFF. More than 14 lengths would leave no 0xFF to end the list.
DashStyle makeStyle(std::initializer_list<BYTE> lengths)
{
    DashStyle s;
    s.count = BYTE(lengths.size());
    std::size_t i = 0;
    for (BYTE v : lengths)
        s.lengths[i++] = v;
    return s;
}

} // namespace

const DashTable& BuiltInDashTable()
{
    static const DashTable table = {
        makeStyle({}),
        makeStyle({6, 2}),
        makeStyle({12, 2}),
        makeStyle({24, 3}),
        makeStyle({48, 4}),
        makeStyle({6, 2, 1, 2}),
        makeStyle({12, 2, 1, 2}),
        makeStyle({24, 3, 2, 3}),
        makeStyle({48, 4, 2, 4}),
        makeStyle({6, 2, 1, 2, 1, 2}),
        makeStyle({12, 2, 1, 2, 1, 2}),
        makeStyle({24, 3, 2, 2, 2, 3}),
        makeStyle({48, 4, 2, 2, 2, 4}),
        makeStyle({12, 2, 1, 2, 1, 2, 1, 2}),
        makeStyle({24, 3, 2, 2, 2, 2, 2, 3}),
        makeStyle({48, 4, 2, 3, 2, 3, 2, 4}),
    };
    return table;
}
