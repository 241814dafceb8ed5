// The labels a layer's text records complete: an area label waiting for its
// text record takes the text and its place, and a dimension line's text is
// held until its owner is found. Owners are found after the whole layer has
// been read, so a label or text whose record comes before its owner's (it
// lies behind the owner) is restored as well as one that comes after.

#include "formats/classic/NativeRecords.h"

#include "model/VQArea.h"
#include "model/VQDimStr.h"

std::unique_ptr<CVQShape> TakeClassicLabelText(NativeLayerState& layer, std::uint32_t owner, bool alongFlag,
                                               std::int32_t& linkNumber,
                                               const std::function<void(CVQDimStr&, CString&)>& readFields)
{
    const auto waiting = layer.waitingAreas.find(owner);
    if (waiting != layer.waitingAreas.end()) {
        const std::size_t index = waiting->second;
        layer.waitingAreas.erase(waiting);
        auto object = layer.waitingAreaObjects.find(owner);
        if (object == layer.waitingAreaObjects.end())
            return nullptr;
        std::unique_ptr<CVQShape> label = std::move(object->second);
        layer.waitingAreaObjects.erase(object);
        auto* area = static_cast<CVQArea*>(label.get());
        readFields(*area, layer.labels[index].value);
        layer.labels[index].label = area;
        // The writer numbered the label's links with its first record.
        linkNumber = layer.labels[index].firstNumber;
        return label;
    }
    auto text = std::make_unique<CVQDimStr>(alongFlag, nullptr);
    NativeLayerState::PendingLabel pending;
    pending.area = false;
    pending.ownerId = owner;
    readFields(*text, pending.value);
    pending.label = text.get();
    layer.labels.push_back(pending);
    return text;
}
