#pragma once
// What both classic formats do with an object read from one of the shared
// records that is not complete on its own: a compound outline waits for its
// parts, an area label for its text record, and a label's text for its
// owner, all in the layer's state until the layer has been read.

#include "formats/classic/ClassicShapeRecords.h"
#include "formats/classic/ClassicRecordReader.h"
#include "model/VQMetaPolyShape.h"

#include "dims/VQArea.h"

#include <memory>

inline std::unique_ptr<CVQShape> FileCompoundOutline(ClassicRecordReader& reader, ClassicRecordIn& in)
{
    LongPoint start;
    std::unique_ptr<CVQShape> outline = ClassicShapes::ReadCompoundOutline(in, start);
    reader.Layer().outlines.push_back(
        {static_cast<CVQMetaPolyShape*>(outline.get()), reader.Head().id, reader.Head().flags, start});
    return outline;
}

// No object yet: the label waits for its text record, and the object it
// measures is found when the layer is complete.
inline std::unique_ptr<CVQShape> FileAreaLabel(ClassicRecordReader& reader, ClassicRecordIn& in)
{
    const ClassicAreaLabel read = ClassicShapes::ReadAreaLabel(in);
    NativeLayerState& layer = reader.Layer();
    NativeLayerState::PendingLabel pending;
    pending.area = true;
    pending.ownerId = read.owner;
    pending.labelId = reader.Head().id;
    pending.firstNumber = reader.ShapeNumber();
    layer.waitingAreas[pending.labelId] = layer.labels.size();
    layer.labels.push_back(pending);
    layer.waitingAreaObjects[pending.labelId] = std::make_unique<CVQArea>(read.attached, nullptr);
    return nullptr;
}

// An area label's text (the area label itself) or a dimension line's text.
inline std::unique_ptr<CVQShape> FileLabelText(ClassicRecordReader& reader, ClassicRecordIn& in)
{
    const ClassicLabelText text = ClassicShapes::ReadLabelText(in);
    return TakeClassicLabelText(reader.Layer(), text.owner, (text.textKind & 1) != 0, reader.m_linkNumber, text.fill);
}
