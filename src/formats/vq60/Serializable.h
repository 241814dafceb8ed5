#pragma once
// The root of every record class of the .vq60 format. A record lists its
// fields once, in file order, in serialize: the archive's storing flag says
// whether they are written or read. A derived record first lets its base
// move the base's fields, so its file form is the base's followed by its own.

class VQ60Archive;

namespace formatVQ60 {

class serializable {
public:
    virtual ~serializable() = default;
    virtual void serialize(VQ60Archive& ar) { (void)ar; }

    friend bool operator==(const serializable&, const serializable&) = default;
};

} // namespace formatVQ60
