/*
 * Runs the group check over the top-level shapes of each layer, either letting its exception out
 * or turning it into false.
 */
#include "document/DrawingNesting.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/VQGroupShape.h"
#include "platform/Exceptions.h"
#include "platform/FileProblem.h"

void CheckDrawingNesting(const CSolvaneDoc& doc)
{
    for (const CLayer* layer : doc.Layers()) {
        if (!layer)
            continue;
        for (const CVQShape* shape : layer->m_shapes)
            if (shape && IsGroupShape(*shape))
                CheckGroupNesting(*shape);
    }
}

bool DrawingNestingFits(const CSolvaneDoc& doc, FileProblem& problem)
{
    try {
        CheckDrawingNesting(doc);
    } catch (const CNestingException&) {
        // Other exceptions pass through; problem stays untouched when the drawing fits.
        problem = FileProblem(FileProblem::Cause::NestedTooDeep);
        return false;
    }
    return true;
}
