/*
 * Defines one constant table of numeric fields for each kind of shape, and the lookup that turns a
 * table into a view of those fields. A table's first entry pairs a title with the number of field
 * entries after it, and the lookup goes by that number without searching for the closing zero
 * entry. A field's position in its table is also its slot in ResizeInfo, so reordering entries
 * moves values to other slots. Nothing here changes at run time.
 */
#include "model/ResizeInfo.h"

namespace {
// Titles and field labels of the string table.
enum : std::int32_t {
    kDimensionTitle = 601,
    kLineTitle = 602,
    kLengthLabel = 603,
    kAngleLabel = 604,
    kRectangleTitle = 605,
    kEllipseTitle = 606,
    kGroupTitle = 607,
    kRoundRectTitle = 608,
    kWidthLabel = 609,
    kHeightLabel = 610,
    kCornerRadiusLabel = 611,
    kEllipticalRectTitle = 612,
    kXRadiusLabel = 615,
    kYRadiusLabel = 616,
    kCircleTitle = 617,
    kRadiusLabel = 618,
    kDiameterLabel = 620,
    kCircleThreePointTitle = 621,
    kArcThreePointTitle = 622,
    kFirstXLabel = 623,
    // One label serves the y of each point, so a label id does not identify a field within a
    // table; its position does.
    kYLabel = 624,
    kSecondXLabel = 625,
    kThirdXLabel = 627,
    kAngularDimensionTitle = 629,
    kRadialArcTitle = 630,
    kFirstAngleLabel = 631,
    kEndAngleLabel = 632,
    kEllipticalArcTitle = 634,
    kXLabel = 640,
    kMetaPolyTitle = 642,
    kPercentLabel = 643,
};
} // namespace

// A const at namespace scope has internal linkage by default; the extern declarations in the
// header are what let other sources link to these tables.
const SizeFieldsDescriptor kLineSizeFields[] = {
    {kLineTitle, 2}, {kLengthLabel, kSizeFieldLength}, {kAngleLabel, kSizeFieldAngle}, {0, 0}};
const SizeFieldsDescriptor kRectangleSizeFields[] = {
    {kRectangleTitle, 2}, {kWidthLabel, kSizeFieldLength}, {kHeightLabel, kSizeFieldLength}, {0, 0}};
const SizeFieldsDescriptor kEllipseSizeFields[] = {
    {kEllipseTitle, 2}, {kWidthLabel, kSizeFieldLength}, {kHeightLabel, kSizeFieldLength}, {0, 0}};
// The percentage comes first, so width and height sit in slots 1 and 2, not 0 and 1 as for a
// rectangle.
const SizeFieldsDescriptor kGroupSizeFields[] = {{kGroupTitle, 3},
                                                 {kPercentLabel, kSizeFieldInteger},
                                                 {kWidthLabel, kSizeFieldLength},
                                                 {kHeightLabel, kSizeFieldLength},
                                                 {0, 0}};
const SizeFieldsDescriptor kMetaPolySizeFields[] = {{kMetaPolyTitle, 3},
                                                    {kPercentLabel, kSizeFieldInteger},
                                                    {kWidthLabel, kSizeFieldLength},
                                                    {kHeightLabel, kSizeFieldLength},
                                                    {0, 0}};
const SizeFieldsDescriptor kEditCoordinatesSizeFields[] = {
    {kEditCoordinatesTitle, 2}, {kXLabel, kSizeFieldLength}, {kYLabel, kSizeFieldLength}, {0, 0}};
const SizeFieldsDescriptor kDimensionSizeFields[] = {
    {kDimensionTitle, 1}, {kLengthLabel, kSizeFieldLength}, {0, 0}};
// Same sequence of kinds as the radial arc: angles in slots 0 and 1, radius in slot 2.
const SizeFieldsDescriptor kAngularDimensionSizeFields[] = {{kAngularDimensionTitle, 3},
                                                            {kFirstAngleLabel, kSizeFieldAngle},
                                                            {kEndAngleLabel, kSizeFieldAngle},
                                                            {kRadiusLabel, kSizeFieldLength},
                                                            {0, 0}};

const SizeFieldsDescriptor kRoundRectSizeFields[] = {{kRoundRectTitle, 3},
                                                     {kWidthLabel, kSizeFieldLength},
                                                     {kHeightLabel, kSizeFieldLength},
                                                     {kCornerRadiusLabel, kSizeFieldLength},
                                                     {0, 0}};
// Slot 2 holds the x radius here, where the table above has its single corner radius; slot 3 adds
// the y radius.
const SizeFieldsDescriptor kEllipticalRectSizeFields[] = {{kEllipticalRectTitle, 4},
                                                          {kWidthLabel, kSizeFieldLength},
                                                          {kHeightLabel, kSizeFieldLength},
                                                          {kXRadiusLabel, kSizeFieldLength},
                                                          {kYRadiusLabel, kSizeFieldLength},
                                                          {0, 0}};
const SizeFieldsDescriptor kCircleDiameterSizeFields[] = {
    {kCircleTitle, 1}, {kDiameterLabel, kSizeFieldLength}, {0, 0}};
// Shares its title and field kind with the diameter table, so only the label tells whether slot 0
// is a radius or a diameter.
const SizeFieldsDescriptor kCircleRadiusSizeFields[] = {{kCircleTitle, 1}, {kRadiusLabel, kSizeFieldLength}, {0, 0}};
// Point i, counted from 0, has its x in slot 2i and its y in slot 2i + 1, so the second point uses
// slots 2 and 3. Six fields is the maximum: slots 6 and 7 belong to the datum.
const SizeFieldsDescriptor kCircleThreePointSizeFields[] = {
    {kCircleThreePointTitle, 6}, {kFirstXLabel, kSizeFieldLength},  {kYLabel, kSizeFieldLength},
    {kSecondXLabel, kSizeFieldLength}, {kYLabel, kSizeFieldLength}, {kThirdXLabel, kSizeFieldLength},
    {kYLabel, kSizeFieldLength},       {0, 0}};
const SizeFieldsDescriptor kRadialArcSizeFields[] = {{kRadialArcTitle, 3},
                                                     {kFirstAngleLabel, kSizeFieldAngle},
                                                     {kEndAngleLabel, kSizeFieldAngle},
                                                     {kRadiusLabel, kSizeFieldLength},
                                                     {0, 0}};
const SizeFieldsDescriptor kEllipticalArcSizeFields[] = {{kEllipticalArcTitle, 4},
                                                         {kFirstAngleLabel, kSizeFieldAngle},
                                                         {kEndAngleLabel, kSizeFieldAngle},
                                                         {kXRadiusLabel, kSizeFieldLength},
                                                         {kYRadiusLabel, kSizeFieldLength},
                                                         {0, 0}};
const SizeFieldsDescriptor kArcThreePointSizeFields[] = {
    {kArcThreePointTitle, 6},          {kFirstXLabel, kSizeFieldLength}, {kYLabel, kSizeFieldLength},
    {kSecondXLabel, kSizeFieldLength}, {kYLabel, kSizeFieldLength},      {kThirdXLabel, kSizeFieldLength},
    {kYLabel, kSizeFieldLength},       {0, 0}};

// The span points into the table itself, so it stays valid as long as the table does.
std::span<const SizeFieldsEntry> SizeFields(const SizeFieldsDescriptor* descriptor)
{
    if (!descriptor)
        return {};
    const std::int32_t n = descriptor[0].value;
    // A count outside 1 to 6 gives an empty span, as does a table holding only the zero entry.
    // This also keeps the cast below from turning a negative count into a huge size.
    if (n <= 0 || n > kMaxSizeFields)
        return {};
    // For kLineSizeFields n is 2: the span covers entries 1 and 2, leaving out the title at 0 and
    // the zero entry at 3. A title's count must therefore match its field entries.
    return {descriptor + 1, size_t(n)};
}
