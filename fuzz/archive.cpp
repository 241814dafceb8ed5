// Reads arbitrary bytes as an object archive of a few registered classes:
// groups that own object arrays and record arrays and point at a label they
// do not own, a versionable class, strings. Whatever the bytes, loading must
// end in objects or an archive error, with nothing leaked or freed twice.
//
// SOLVANE_WRITE_SEEDS=<folder> writes the seed archives into that folder
// and exits (fuzz/corpus/archive/ was made so).

#include "platform/Archive.h"
#include "platform/File.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

#pragma pack(push, 1)
struct FzRecord {
    BYTE kind;
    int value;
    short extra;
};
#pragma pack(pop)

class FzBase : public CObject {
    DECLARE_DYNAMIC(FzBase)
public:
    virtual int Weight() const = 0;
};

class FzLeaf : public FzBase {
    DECLARE_SERIAL(FzLeaf)
public:
    int Weight() const override { return 1 + int(m_text.size() & 1); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value << m_text;
        else
            ar >> m_value >> m_text;
    }
    int m_value = 0;
    CString m_text;
};

class FzGroup : public FzBase {
    DECLARE_SERIAL(FzGroup)
public:
    ~FzGroup() override
    {
        for (FzBase* member : m_members)
            delete member;
    }
    int Weight() const override
    {
        int weight = 1 + int(m_records.size()) + (m_label ? m_label->m_value & 1 : 0);
        for (const FzBase* member : m_members)
            weight += member ? member->Weight() : 0;
        return weight;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_name << m_label;
        } else {
            ar >> m_name;
            m_label = ar.ReadReference<FzLeaf>();
        }
        SerializeObjects(ar, m_members);
        SerializeRecords(ar, m_records);
    }
    CString m_name;
    FzLeaf* m_label = nullptr;          // not owned
    std::vector<FzBase*> m_members;     // owned
    std::vector<FzRecord> m_records;
};

// Schema 3: m_b from schema 2, m_c from schema 3.
class FzVersioned : public FzBase {
    DECLARE_SERIAL(FzVersioned)
public:
    ~FzVersioned() override { delete m_child; }
    int Weight() const override { return 1 + (m_child ? m_child->Weight() : 0); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_a << m_child << m_b << m_c;
            return;
        }
        ar >> m_a >> m_child;
        const UINT schema = ar.GetObjectSchema();
        if (schema >= 2)
            ar >> m_b;
        if (schema >= 3)
            ar >> m_c;
    }
    int m_a = 0;
    FzBase* m_child = nullptr;          // owned
    double m_b = 0;
    CString m_c;
};

IMPLEMENT_DYNAMIC(FzBase, CObject)
IMPLEMENT_SERIAL(FzLeaf, FzBase, 1)
IMPLEMENT_SERIAL(FzGroup, FzBase, 1)
IMPLEMENT_SERIAL(FzVersioned, FzBase, VERSIONABLE_SCHEMA | 3)

// The archive the target reads: a count byte (low 3 bits), that many owned
// objects, a selection list of references, a closing string.
void WriteDocument(CArchive& ar, const std::vector<FzBase*>& roots, std::vector<FzBase*> selection)
{
    ar << BYTE(roots.size());
    for (const FzBase* root : roots)
        ar << root;
    SerializeObjectRefs(ar, selection);
    ar << CString("end");
}

void WriteSeed(const std::string& folder, const char* name, const QByteArray& bytes)
{
    const std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
}

void WriteSeeds(const std::string& folder)
{
    auto* label = new FzLeaf;
    label->m_value = 7;
    label->m_text = "label";
    auto* inner = new FzGroup;
    inner->m_name = "inner";
    inner->m_members = {new FzLeaf};
    auto* versioned = new FzVersioned;
    versioned->m_a = 3;
    versioned->m_b = 2.5;
    versioned->m_c = CString(300, 'c');
    versioned->m_child = inner;
    FzGroup group;
    group.m_name = "group";
    group.m_label = label;
    group.m_members = {label, versioned};
    group.m_records = {{1, 2, 3}, {4, 5, 6}};

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        WriteDocument(ar, {&group}, {versioned, label});
        ar.Close();
    }
    WriteSeed(folder, "group", file.Detach());

    std::vector<FzBase*> leaves;
    for (int i = 0; i < 5; ++i) {
        auto* leaf = new FzLeaf;
        leaf->m_value = i;
        leaf->m_text = CString(size_t(i) * 100, 'x');
        leaves.push_back(leaf);
    }
    {
        CArchive ar(&file, CArchive::store);
        WriteDocument(ar, leaves, {leaves[3], leaves[1]});
        ar.Close();
    }
    WriteSeed(folder, "leaves", file.Detach());
    for (FzBase* leaf : leaves)
        delete leaf;

    // Hand-built: two versioned objects under schema 1, and a leaf whose
    // text is in the UTF-16 form.
    QByteArray old;
    auto w = [&](WORD v) { old.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto d = [&](DWORD v) { w(WORD(v)); w(WORD(v >> 16)); };
    old.append(char(3));
    w(0xFFFF); w(1); w(11); old.append("FzVersioned");
    d(1); w(0);
    w(0x8001); d(2);
    w(0xFFFF); w(1); w(6); old.append("FzLeaf");
    d(9);
    old.append(char(0xFF)); w(0xFFFE); old.append(char(3)); w('a'); w(0xE9); w(0x65E5);
    w(0);                  // the third object: null
    w(0);                  // no selection
    old.append(char(0));   // empty closing string
    WriteSeed(folder, "old-schema-and-utf16", old);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("SOLVANE_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file(data, size);
    std::vector<std::unique_ptr<FzBase>> roots;
    std::vector<CObject*> unowned;
    try {
        // A small buffer so that values straddle refills.
        CArchive ar(&file, CArchive::load, 64);
        BYTE count = 0;
        ar >> count;
        for (int i = 0; i < (count & 7); ++i)
            roots.emplace_back(ar.ReadObject<FzBase>());
        std::vector<FzBase*> selection;
        SerializeObjectRefs(ar, selection);
        CString tail;
        ar >> tail;
        ar.Close();
        unowned = ar.TakeUnownedObjects();
        // Everything read, references included, must be alive.
        volatile int weight = 0;
        for (const auto& root : roots)
            weight = weight + (root ? root->Weight() : 0);
        for (const FzBase* selected : selection)
            weight = weight + (selected ? selected->Weight() : 0);
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    }
    roots.clear();
    for (CObject* object : unowned)
        delete object;
    return 0;
}
