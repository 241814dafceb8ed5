#pragma once
// Vertex links in the classic files: one Link resource (256, 257, ...) per
// link record, a record naming its links' objects by shape number, the
// position of the object's record among all records of the file.
//
// A writer turns each group of links (links of one key, next to each other
// in the layer's list) into records: a dimension group (negative key: the
// dimension's link, then the two of the measured edge) into two records a
// reader passes over and one of kind 4 it takes; a group whose first link
// has vertex -3 into three records it passes over and one of kind 2; any
// other group into one record of kind 0. A reader makes links again from
// kind 4 (and 1), kind 2, and kind 0 (and 3) records of two or more links,
// each group under the key of its resource's id.

#include "formats/classic/ClassicContainer.h"

#include <cstdint>
#include <memory>
#include <vector>

class CLinkVertex;

constexpr std::int16_t kFirstLinkResourceId = 256;

// The records of one layer's links; links still live (their objects wrote
// no record) are left out.
std::vector<std::vector<BYTE>> BuildLinkRecords(const std::vector<std::unique_ptr<CLinkVertex>>& links);

// The links of one Link resource, not live, naming their objects by shape
// number.
void ParseLinkRecord(const ClassicResource& resource, std::vector<std::unique_ptr<CLinkVertex>>& out);
