#pragma once
// The record class of each object type code of a layer block.

#include "formats/vq60/ShapeRecords.h"

#include <cstdint>
#include <memory>

namespace formatVQ60 {

// A new, default-made record for the type code, its type word set; null for
// a code the format does not know.
std::unique_ptr<PhVQShape> CreateVQ60Record(std::uint32_t type);

} // namespace formatVQ60
