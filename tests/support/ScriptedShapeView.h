#pragma once
// A drawing view for shape tests: it records what shapes ask of it
// (invalidations, selection, shapes added to and deleted from the
// document) and answers with a mapper, a unit formatter, text settings and
// a scale that the test sets.

#include "dims/DimUnit.h"
#include "model/ShapeViewServices.h"
#include "model/TextParams.h"
#include "model/VQShape.h"
#include "platform/DC.h"
#include "render/Mapper.h"

#include <QImage>

#include <algorithm>
#include <memory>
#include <vector>

class ScriptedShapeView : public IShapeViewServices {
public:
    ScriptedShapeView() : m_image(64, 64, QImage::Format_RGB32)
    {
        m_units.SetUnits(CDimUnit::kCodeDecimalInches, false, 2, 72, 0, 0);
    }
    ~ScriptedShapeView() override
    {
        for (CVQShape* shape : m_added)
            delete shape;
    }

    CMapper& GetMapper() override { return m_mapper ? *m_mapper : m_identity; }
    CSolvaneDoc* GetDocument() override { return m_document; }
    std::unique_ptr<CDC> GetClientDC() override { return std::make_unique<CDC>(m_image); }
    void InvalidateShape(CVQShape* shape, bool) override { m_invalidated.push_back(shape); }
    void SelectShape(CVQShape* shape, bool extend, bool withoutLabel) override
    {
        if (!extend)
            m_selection.clear();
        if (!IsSelected(shape))
            m_selection.push_back(shape);
        if (!withoutLabel)
            if (CVQShape* label = shape->GetShownAreaLabel(); label && !IsSelected(label))
                m_selection.push_back(label);
    }
    bool DeselectShape(CVQShape* shape, bool withLabel) override
    {
        const bool was = IsSelected(shape);
        std::erase(m_selection, shape);
        if (withLabel)
            if (CVQShape* label = shape->GetShownAreaLabel())
                std::erase(m_selection, label);
        return was;
    }
    ScalePair GetActiveLayerScale() override { return m_scale; }
    const CDimUnit& GetDimUnit() override { return m_units; }
    const TextParams& GetCurrentTextParams() override { return m_textParams; }
    void AddShape(CVQShape* shape) override { m_added.push_back(shape); }
    void DeleteShape(CVQShape* shape) override
    {
        m_deleted.push_back(shape);
        std::erase(m_added, shape);
        delete shape;
    }

    bool IsSelected(const CVQShape* shape) const
    {
        return std::find(m_selection.begin(), m_selection.end(), shape) != m_selection.end();
    }
    int InvalidationsOf(const CVQShape* shape) const
    {
        return int(std::count(m_invalidated.begin(), m_invalidated.end(), shape));
    }

    CMapper* m_mapper = nullptr;           // the identity mapper when null
    CSolvaneDoc* m_document = nullptr;
    ScalePair m_scale;
    CDimUnit m_units;
    TextParams m_textParams;
    std::vector<CVQShape*> m_selection;
    std::vector<CVQShape*> m_invalidated;
    std::vector<CVQShape*> m_added;         // owned, as the document owns them
    std::vector<const CVQShape*> m_deleted; // addresses only: already destroyed

private:
    CMapper m_identity;
    QImage m_image;
};
