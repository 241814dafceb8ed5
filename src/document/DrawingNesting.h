#pragma once
// The program's one nesting limit (platform/NestingLimits.h) over a whole
// drawing.

class CSolvaneDoc;
struct FileProblem;

// Throws CNestingException when groups of the drawing nest deeper than the
// readers take.
void CheckDrawingNesting(const CSolvaneDoc& doc);

// The same for a save: false, with the cause in problem, for a drawing that
// no reader would take back. The writers of files ask before they make
// any, so that no save reports success for a file that would not open
// again; the writers into a given file write what they are given.
bool DrawingNestingFits(const CSolvaneDoc& doc, FileProblem& problem);
