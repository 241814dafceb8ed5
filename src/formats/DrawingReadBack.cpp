#include "formats/DrawingReadBack.h"

#include "document/SolvaneDoc.h"

#include <new>

bool DrawingReadsBack(std::span<const BYTE> bytes, DrawingBytesReader read, FileProblem& problem)
{
    problem = FileProblem();
    try {
        CSolvaneDoc drawing;
        if (!drawing.OnNewDocument(nullptr))
            return false;
        if (!read(drawing, bytes, problem))
            return false;
    } catch (const CException&) {
        problem = FileProblem();
        return false;
    } catch (const std::bad_alloc&) {
        problem = FileProblem();
        return false;
    }
    // A file opened with a note (records passed over, colours replaced)
    // does not hold what was written.
    return problem.m_cause == FileProblem::Cause::Unknown;
}
