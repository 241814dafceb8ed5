#pragma once
// Reports in the classic files: per report n (from 1) its record vqrp n,
// its rows in chunks of at most 20 rows of one kind (vrt#, vrc#, vrf# with
// id chunk x 100 + n) and its row index vqrl n. Cell texts cross the files
// through the character tables, both ways.

#include "formats/classic/ClassicContainer.h"
#include "platform/CString.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ClassicReadContext;
class ClassicResourceWriter;
class ClassicWriteContext;
class CVQReport;

// Appends the resources of the reports, in order.
void AppendReportResources(ClassicResourceWriter& resources, ClassicWriteContext& context,
                           const std::vector<CVQReport*>& reports, const std::array<CString, 5>& fieldNames);

// The reports of a file: vqrp 1, 2, ... until one is missing, each with its
// rows.
std::vector<std::unique_ptr<CVQReport>> ParseReports(const ClassicResourceBlock& block,
                                                     const ClassicReadContext& context);
