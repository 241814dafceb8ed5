#pragma once
// Small registered classes for the archive tests. All derive from ArTracked,
// which counts constructions and destructions and keeps the memory of
// deleted objects until Reset(), so that a second delete of one object shows
// up as a count of two instead of a crash.

#include "platform/Archive.h"

#include <vector>

class ArTracked : public CObject {
    DECLARE_DYNAMIC(ArTracked)
public:
    ArTracked();
    ~ArTracked() override;

    static void* operator new(size_t size);
    static void operator delete(void* p);

    static int Live();                // constructed and not yet destroyed
    static int Constructed();
    static bool NoneDestroyedTwice();
    static void Reset();              // frees the kept memory; call with none live
};

// An int; reading the value kFail makes Serialize throw after its bytes.
class ArItem : public ArTracked {
    DECLARE_SERIAL(ArItem)
public:
    static constexpr int kFail = -999;
    ArItem() = default;
    explicit ArItem(int value) : m_value(value) {}
    void Serialize(CArchive& ar) override;
    int m_value = 0;
};

// Owns its items; m_ref points at an item it does not own. Stored: the
// reference first, then the items.
class ArNode : public ArTracked {
    DECLARE_SERIAL(ArNode)
public:
    ~ArNode() override;
    void Serialize(CArchive& ar) override;
    ArItem* m_ref = nullptr;
    std::vector<ArItem*> m_items;
};

// Owns the next link.
class ArChain : public ArTracked {
    DECLARE_SERIAL(ArChain)
public:
    ~ArChain() override { delete m_next; }
    void Serialize(CArchive& ar) override;
    ArChain* m_next = nullptr;
};

// Owns two items.
class ArPair : public ArTracked {
    DECLARE_SERIAL(ArPair)
public:
    ~ArPair() override;
    void Serialize(CArchive& ar) override;
    ArItem* m_first = nullptr;
    ArItem* m_second = nullptr;
};

// An abstract base, one class derived from it and one that is not.
class ArShapeBase : public ArTracked {
    DECLARE_DYNAMIC(ArShapeBase)
public:
    virtual int Kind() const = 0;
};

class ArShape : public ArShapeBase {
    DECLARE_SERIAL(ArShape)
public:
    int Kind() const override { return 1; }
};

class ArOther : public ArTracked {
    DECLARE_SERIAL(ArOther)
};

// Versionable, schema 2. Reads an owned child first, then asks for its
// schema twice; m_b exists from schema 2.
class ArVersioned : public ArTracked {
    DECLARE_SERIAL(ArVersioned)
public:
    ~ArVersioned() override { delete m_child; }
    void Serialize(CArchive& ar) override;
    ArItem* m_child = nullptr;
    int m_a = 0;
    int m_b = 0;
    UINT m_schema = 0;
    UINT m_schemaAgain = 0;
};
