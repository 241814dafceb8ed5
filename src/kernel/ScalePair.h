#pragma once
// The scale ratio by which objects and text are scaled: a layer scale of
// 1:100 is {1, 100}.

#include <cstdint>

struct ScalePair {
    std::int32_t numerator = 1;
    std::int32_t denominator = 1;
    friend bool operator==(const ScalePair&, const ScalePair&) = default;
};
