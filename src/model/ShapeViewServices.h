#pragma once
// What drawing objects ask of the drawing view they are edited in: its
// mapper and document, a device context over its window, its selection and
// invalidation, and the services of the document the view shows (the view
// passes those on to its document). The drawing view implements it; shapes
// never see the view's own class.

#include "model/Measures.h"

#include <memory>

class CDC;
class CDimUnit;
class CMapper;
class CSolvaneDoc;
class CVQShape;
class TextParams;

class IShapeViewServices {
public:
    virtual ~IShapeViewServices() = default;

    // ---- the view
    // The mapper from drawing coordinates to the view's pixels.
    virtual CMapper& GetMapper() = 0;
    // The drawing the view shows, for the palette and tables a drawing
    // context reads.
    virtual CSolvaneDoc* GetDocument() = 0;
    // A device context on the view's window, for measuring text; released
    // when the pointer goes.
    virtual std::unique_ptr<CDC> GetClientDC() = 0;
    // Repaints the shape's painted area (its extents grown by the pen and a
    // margin); thick grows it a little more.
    virtual void InvalidateShape(CVQShape* shape, bool thick) = 0;
    // Adds the shape to the selection, first clearing it unless extend is
    // set; also selects the shape's shown area label unless withoutLabel.
    virtual void SelectShape(CVQShape* shape, bool extend, bool withoutLabel) = 0;
    // Takes the shape out of the selection (with its shown area label when
    // withLabel is set); false when it was not selected.
    virtual bool DeselectShape(CVQShape* shape, bool withLabel) = 0;

    // ---- the document the view shows
    // The scale ratio of the active layer.
    virtual ScalePair GetActiveLayerScale() = 0;
    // The document's unit formatter.
    virtual const CDimUnit& GetDimUnit() = 0;
    // The text settings new text and area labels take.
    virtual const TextParams& GetCurrentTextParams() = 0;
    // Puts a new shape at the front of the active layer, which then owns it,
    // and marks the document modified.
    virtual void AddShape(CVQShape* shape) = 0;
    // Takes the shape out of the active layer with its links and destroys it;
    // marks the document modified.
    virtual void DeleteShape(CVQShape* shape) = 0;
};
