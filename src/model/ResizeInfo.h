#pragma once
// What the Resize palette shows of the selected shape: a descriptor per kind
// of shape naming its numeric fields, and the record through which the
// palette reads and writes their values.

#include "kernel/FixedMath.h"

#include <array>
#include <cstdint>
#include <span>

// The kind of value a palette field holds.
enum SizeFieldKind : std::int32_t {
    kSizeFieldReal = 1,
    kSizeFieldInteger = 2,    // percentages, counts
    kSizeFieldAngle = 3,
    kSizeFieldLength = 4,
};

// One pair of a descriptor table.
struct SizeFieldsEntry {
    std::int32_t id;      // string id of the title or the field's label
    std::int32_t value;   // the title: the number of fields; a field: its kind
};

// A static table: the title entry {title string, n}, n field entries
// {label string, kind}, then a zero entry.
using SizeFieldsDescriptor = SizeFieldsEntry;

// At most six fields.
constexpr int kMaxSizeFields = 6;

// The palette's record: slots 0 to 5 carry the descriptor's fields in order,
// each in the member of its kind; slots 6 and 7 the datum's x and y as lengths.
struct ResizeInfo {
    struct Slot {
        double real = 0.0;
        std::int32_t integer = 0;
        Fixed angle = 0;
        Fixed length = 0;
    };
    static constexpr int kDatumX = 6;
    static constexpr int kDatumY = 7;

    std::array<Slot, 8> m_slots{};
};

// The fields of a descriptor (the entries between the title and the zero
// entry); empty for null.
std::span<const SizeFieldsEntry> SizeFields(const SizeFieldsDescriptor* descriptor);

// The title that marks point editing: the polygon kinds show one vertex.
constexpr std::int32_t kEditCoordinatesTitle = 639;

// The descriptors of the kinds of shape that have one fixed table.
extern const SizeFieldsDescriptor kLineSizeFields[];
extern const SizeFieldsDescriptor kRectangleSizeFields[];
extern const SizeFieldsDescriptor kEllipseSizeFields[];
extern const SizeFieldsDescriptor kGroupSizeFields[];
extern const SizeFieldsDescriptor kMetaPolySizeFields[];
extern const SizeFieldsDescriptor kEditCoordinatesSizeFields[];
extern const SizeFieldsDescriptor kDimensionSizeFields[];
extern const SizeFieldsDescriptor kAngularDimensionSizeFields[];
// Rounded rectangles with circular corners (one radius) and with
// elliptical ones.
extern const SizeFieldsDescriptor kRoundRectSizeFields[];
extern const SizeFieldsDescriptor kEllipticalRectSizeFields[];
// Circles by diameter, by centre and radius, through three points.
extern const SizeFieldsDescriptor kCircleDiameterSizeFields[];
extern const SizeFieldsDescriptor kCircleRadiusSizeFields[];
extern const SizeFieldsDescriptor kCircleThreePointSizeFields[];
// Radial, elliptic and three-point arcs.
extern const SizeFieldsDescriptor kRadialArcSizeFields[];
extern const SizeFieldsDescriptor kEllipticalArcSizeFields[];
extern const SizeFieldsDescriptor kArcThreePointSizeFields[];
