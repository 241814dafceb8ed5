/*
 * Turns an object type code into an empty record of the matching class, ready to be serialized.
 * MakeRecord picks the class, and CreateVQ60Record then stores the code in the record.
 */
#include "formats/vq60/RecordFactory.h"

#include "formats/vq60/DimensionRecords.h"
#include "formats/vq60/LineRecords.h"
#include "formats/vq60/RectangleRecords.h"
#include "formats/vq60/TextRecords.h"

namespace formatVQ60 {

namespace {

// Several codes can share one class, as 81 to 86 all give PhVQLineDim, so the class alone does not
// tell which code was asked for. A code without a case gives null.
std::unique_ptr<PhVQShape> MakeRecord(std::uint32_t type)
{
    switch (type) {
    case 1:
    case 257: return std::make_unique<PhVQLine>();
    case 3:
    case 4: return std::make_unique<PhVQPolygon>();
    case 9:
    case 10: return std::make_unique<PhVQRectangle>();
    case 11: return std::make_unique<PhVQRndRectangle>();
    case 13: return std::make_unique<PhVQFreeSpline>();
    case 14: return std::make_unique<PhVQPolySpline>();
    case 20: return std::make_unique<PhVQCircle>();
    case 21:
    case 22:
    case 23: return std::make_unique<PhVQArc>();
    case 24: return std::make_unique<PhVQEllipse>();
    case 30: return std::make_unique<PhVQSpecificBezier>();
    case 31: return std::make_unique<PhVQCubic>();
    case 40: return std::make_unique<PhVQText>();
    case 48: return std::make_unique<PhVQBitmap>();
    case 51: return std::make_unique<PhVQGroup>();
    case 53: return std::make_unique<PhVQMetaPoly>();
    case 61: return std::make_unique<PhVQHatch>();
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86: return std::make_unique<PhVQLineDim>();
    case 87: return std::make_unique<PhVQCenterDim>();
    case 88: return std::make_unique<PhVQAngularDim>();
    case 90: return std::make_unique<PhVQDim>();
    case 94: return std::make_unique<PhVQArea>();
    case 99: return std::make_unique<PhVQDimStr>();
    case 100: return std::make_unique<PhVQParallelLine>();
    case 101: return std::make_unique<PhVQParallelPolygon>();
    default: return nullptr;
    }
}

} // namespace

std::unique_ptr<PhVQShape> CreateVQ60Record(std::uint32_t type)
{
    // The code is written only into a record that was made, and null passes through, so callers
    // must test the result before using it. Storing the code keeps 1 and 257 apart, for example,
    // though both give a PhVQLine.
    auto record = MakeRecord(type);
    if (record)
        record->m_type = type;
    return record;
}

} // namespace formatVQ60
