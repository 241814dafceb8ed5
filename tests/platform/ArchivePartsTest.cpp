// Long object arrays read in parts on several threads must give what the
// serial read gives: the same objects with the same values, the same
// references between them, the same objects owned by nothing, and the same
// meaning for every index read after the array. A part that cannot be read
// apart (a reference to an object before it, a class it may not make, an end
// that is not where the next part starts) is read by the calling archive,
// with everything after it; nothing leaks and nothing is freed twice.

#include "platform/Archive.h"
#include "platform/ArchiveParts.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::atomic<int> g_live{0};

} // namespace

// The test objects, counted as they live (they are made on several threads).
class PtBase : public CObject {
    DECLARE_DYNAMIC(PtBase)
public:
    PtBase() { ++g_live; }
    ~PtBase() override { --g_live; }
};

// A value; reading kFail throws after its bytes.
class PtItem : public PtBase {
    DECLARE_SERIAL(PtItem)
public:
    static constexpr int kFail = -7;
    PtItem() = default;
    explicit PtItem(int value) : m_value(value) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_value;
            return;
        }
        ar >> m_value;
        if (m_value == kFail)
            throw CArchiveException(CArchiveException::genericException);
    }
    int m_value = 0;
};

// The same, of a class the tests never declare: its name is read where its
// first object is.
class PtLate : public PtItem {
    DECLARE_SERIAL(PtLate)
};

// An item whose class the parts may not make.
class PtUnsafe : public PtItem {
    DECLARE_SERIAL(PtUnsafe)
};

// Owns its children (an array); m_ref points at any object, owned elsewhere
// or by nothing. Stored: the reference first, then the children.
class PtNode : public PtBase {
    DECLARE_SERIAL(PtNode)
public:
    ~PtNode() override
    {
        for (PtBase* child : m_children)
            delete child;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_ref;
        else
            m_ref = ar.ReadReference<PtBase>();
        SerializeObjects(ar, m_children);
    }
    PtBase* m_ref = nullptr;
    std::vector<PtBase*> m_children;
};

IMPLEMENT_DYNAMIC(PtBase, CObject)
IMPLEMENT_SERIAL(PtItem, PtBase, 1)
IMPLEMENT_SERIAL(PtLate, PtItem, 1)
IMPLEMENT_SERIAL(PtUnsafe, PtItem, 1)
IMPLEMENT_SERIAL(PtNode, PtBase, 1)

namespace {

const std::vector<const CRuntimeClass*>& Declared()
{
    static const std::vector<const CRuntimeClass*> classes{RUNTIME_CLASS(PtItem), RUNTIME_CLASS(PtNode),
                                                           RUNTIME_CLASS(PtUnsafe)};
    return classes;
}

std::vector<const CRuntimeClass*> Safe()
{
    return {RUNTIME_CLASS(PtItem), RUNTIME_CLASS(PtNode), RUNTIME_CLASS(PtLate)};
}

// What the tests write: the array (which owns its elements) and, after it,
// a list of references (a selection).
struct Content {
    std::vector<PtBase*> elements;
    std::vector<PtBase*> selection;
    std::vector<PtBase*> unowned;   // objects only referred to
    ~Content()
    {
        for (PtBase* element : elements)
            delete element;
        for (PtBase* object : unowned)
            delete object;
    }
};

// Kinds of references a node's m_ref takes.
enum Feature : unsigned {
    kNested = 1,          // nodes with children, referring to their own child
    kRefInPart = 2,       // to an object of an element shortly before, in the same part
    kRefEarlierPart = 4,  // to an object of an element a part or more before
    kForward = 8,         // to an item written there first, owned by a later element of the same part
    kForwardAcross = 16,  // the same with the owning element in a later part
    kUnowned = 32,        // to an item nothing owns
    kLate = 64,           // items of an undeclared class, all in one part
    kUnsafe = 128,        // an item of a class the parts may not make
    kNull = 256,          // null elements
};

// A random array of count elements; step is the elements of a part.
void Build(Content& c, unsigned features, unsigned seed, int count, int step)
{
    std::mt19937 random(seed);
    std::vector<PtBase*> owners(size_t(count), nullptr);
    std::vector<bool> taken(size_t(count), false);
    std::vector<PtBase*> all;   // every object made, for references and the selection
    const auto roll = [&](int n) { return int(random() % unsigned(n)); };
    for (int i = 0; i < count; ++i) {
        if (taken[size_t(i)])
            continue;
        PtBase* element = nullptr;
        const int kind = roll(8);
        if ((features & kNull) && kind == 0) {
            taken[size_t(i)] = true;
            continue;
        }
        if ((features & kUnsafe) && i == 2 * step + 1) {
            // In the second part read apart.
            element = new PtUnsafe();
            static_cast<PtItem*>(element)->m_value = i;
        } else if ((features & kLate) && i / step == 2 && kind < 3) {
            element = new PtLate();
            static_cast<PtItem*>(element)->m_value = i;
        } else if (kind < 4 || !(features & ~unsigned(kNull | kLate | kUnsafe))) {
            element = new PtItem(i);
        } else {
            auto* node = new PtNode();
            element = node;
            if (features & kNested) {
                for (int k = roll(3); k > 0; --k) {
                    node->m_children.push_back(new PtItem(1000 + i * 10 + k));
                    all.push_back(node->m_children.back());
                }
            }
            std::vector<int> choices;
            if ((features & kNested) && !node->m_children.empty())
                choices.push_back(0);
            if ((features & kRefInPart) && i % step > 2)
                choices.push_back(1);
            if ((features & kRefEarlierPart) && i >= step + 1)
                choices.push_back(2);
            if (features & kForward)
                choices.push_back(3);
            if (features & kForwardAcross)
                choices.push_back(4);
            if (features & kUnowned)
                choices.push_back(5);
            const int choice = choices.empty() ? -1 : choices[size_t(roll(int(choices.size())))];
            if (choice >= 0) {
                switch (choice) {
                case 0:
                    node->m_ref = node->m_children.front();
                    break;
                case 1:
                    node->m_ref = owners[size_t(i - 1 - roll(std::min(2, i % step)))];
                    break;
                case 2:
                    node->m_ref = owners[size_t(i - step - roll(i - step + 1))];
                    break;
                case 3:
                case 4: {
                    // The element that will own the item: later in this part, or in a later one.
                    const bool across = choice == 4;
                    const int partEnd = (i / step + 1) * step;
                    int at = across ? partEnd + roll(step) : i + 1 + roll(std::max(1, partEnd - i - 1));
                    if (!across && at >= partEnd)
                        break;
                    if (at >= count || taken[size_t(at)])
                        break;
                    auto* later = new PtItem(5000 + i);
                    node->m_ref = later;
                    owners[size_t(at)] = later;
                    taken[size_t(at)] = true;
                    all.push_back(later);
                    break;
                }
                case 5: {
                    auto* loose = new PtItem(9000 + i);
                    node->m_ref = loose;
                    c.unowned.push_back(loose);
                    all.push_back(loose);
                    break;
                }
                }
            }
        }
        owners[size_t(i)] = element;
        taken[size_t(i)] = true;
        all.push_back(element);
    }
    c.elements = owners;
    // The selection: objects of the array, nested ones and loose ones alike.
    std::vector<PtBase*> pool;
    for (PtBase* element : c.elements)
        if (element)
            pool.push_back(element);
    for (PtBase* element : c.elements)
        if (auto* node = dynamic_cast<PtNode*>(element))
            for (PtBase* child : node->m_children)
                pool.push_back(child);
    for (PtBase* loose : c.unowned)
        pool.push_back(loose);
    for (int k = 0; k < 20 && !pool.empty(); ++k)
        c.selection.push_back(pool[size_t(roll(int(pool.size())))]);
}

QByteArray Write(const Content& c, CArchivePartsList* parts, DWORD step)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.DeclareClasses(Declared());
        ar << 12345;   // something before the array
        ar.SetPartsRecorder(parts, step);
        SerializeObjects(ar, const_cast<std::vector<PtBase*>&>(c.elements));
        ar.SetPartsRecorder(nullptr);
        SerializeObjectRefs(ar, const_cast<std::vector<PtBase*>&>(c.selection));
        ar << 678;
        ar.Close();
    }
    return file.Detach();
}

// What a load gave, written out: each object by the order it is met
// (elements, then their children, then objects nothing owns), with its
// class, value and reference; then the selection. Two loads that give the
// same text made the same structure.
struct Outcome {
    std::string text;
    size_t taken = 0;
    CArchiveException::Cause failure = CArchiveException::none;
};

std::string Describe(const std::vector<PtBase*>& elements, const std::vector<PtBase*>& selection,
                     const std::vector<CObject*>& strays)
{
    std::map<const CObject*, int> ids;
    std::vector<const PtBase*> order;
    const std::function<void(const PtBase*)> visit = [&](const PtBase* o) {
        if (!o || ids.count(o))
            return;
        ids[o] = int(order.size());
        order.push_back(o);
        if (auto* node = dynamic_cast<const PtNode*>(o))
            for (const PtBase* child : node->m_children)
                visit(child);
    };
    for (const PtBase* e : elements)
        visit(e);
    for (const CObject* s : strays)
        visit(dynamic_cast<const PtBase*>(s));
    const auto id = [&](const CObject* o) { return o ? (ids.count(o) ? std::to_string(ids[o]) : "?") : "-"; };
    std::string out;
    for (const PtBase* e : elements)
        out += id(e) + ",";
    out += "|";
    for (const PtBase* o : order) {
        out += o->GetRuntimeClass()->m_lpszClassName;
        if (auto* item = dynamic_cast<const PtItem*>(o))
            out += "=" + std::to_string(item->m_value);
        if (auto* node = dynamic_cast<const PtNode*>(o))
            out += " ref " + id(node->m_ref) + " children " + std::to_string(node->m_children.size());
        out += ";";
    }
    out += "|strays " + std::to_string(strays.size()) + "|";
    for (const PtBase* s : selection)
        out += id(s) + ",";
    return out;
}

// Reads the bytes as written; in parts (with parts given) on workers threads.
Outcome Read(const QByteArray& bytes, const CArchivePartsList* parts, unsigned workers = 3,
             bool callerReadsUnbegun = false, std::vector<const CRuntimeClass*> safe = Safe())
{
    Outcome outcome;
    CMemFile file(bytes);
    std::vector<PtBase*> elements;
    std::vector<PtBase*> selection;
    std::vector<CObject*> strays;
    try {
        CArchive ar(&file, CArchive::load);
        ar.DeclareClasses(Declared());
        if (parts)
            ar.ReadInParts(*parts, std::move(safe), workers, callerReadsUnbegun);
        int before = 0;
        ar >> before;
        EXPECT_EQ(before, 12345);
        SerializeObjects(ar, elements);
        SerializeObjectRefs(ar, selection);
        int after = 0;
        ar >> after;
        EXPECT_EQ(after, 678);
        outcome.taken = ar.PartsTakenOver();
        ar.Close();
        strays = ar.TakeUnownedObjects();
        outcome.text = Describe(elements, selection, strays);
    } catch (const CArchiveException& e) {
        outcome.failure = e.m_cause;
    }
    for (PtBase* e : elements)
        delete e;
    for (CObject* s : strays)
        delete s;
    return outcome;
}

class ArchivePartsTest : public ::testing::Test {
protected:
    void SetUp() override { g_live = 0; }
    void TearDown() override { EXPECT_EQ(g_live.load(), 0) << "objects leaked or freed twice"; }
};

struct Case {
    const char* name;
    unsigned features;
    int count;
    int step;
    // Whether every part is taken over, none after some, or it depends on
    // where the references fall (then at least the first part is read here).
    enum { All, Some } taken;
};

TEST_F(ArchivePartsTest, PartsReadApartGiveTheSerialRead)
{
    const Case cases[] = {
        {"items only", 0, 100, 8, Case::All},
        {"null elements", kNull, 100, 8, Case::All},
        {"nested objects referring inside their element", kNested, 120, 16, Case::All},
        {"references inside a part", kNested | kRefInPart, 120, 16, Case::All},
        {"read as a reference, owned later in the part", kForward, 200, 32, Case::All},
        {"objects nothing owns", kUnowned | kNested, 150, 16, Case::All},
        {"a class read new inside a part", kLate | kNested, 100, 16, Case::All},
        {"references into an earlier part", kRefEarlierPart | kNested, 120, 16, Case::Some},
        {"read as a reference, owned in a later part", kForward | kForwardAcross, 200, 16, Case::Some},
        {"a class the parts may not make", kUnsafe | kNested | kRefInPart, 100, 16, Case::Some},
        {"everything", 0x1FF & ~unsigned(kUnsafe), 400, 32, Case::Some},
    };
    for (const Case& test : cases) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(test.name) + " seed " + std::to_string(seed));
            Content content;
            Build(content, test.features, seed, test.count, test.step);
            CArchivePartsList parts;
            const QByteArray bytes = Write(content, &parts, DWORD(test.step));
            ASSERT_EQ(parts.size(), 1u);
            const size_t partCount = parts[0].parts.size();
            ASSERT_EQ(partCount, size_t((test.count - 1) / test.step));
            // The bytes are the same as written without noting parts.
            EXPECT_EQ(bytes, Write(content, nullptr, DWORD(test.step)));

            const Outcome serial = Read(bytes, nullptr);
            ASSERT_EQ(serial.failure, CArchiveException::none);
            const Outcome apart = Read(bytes, &parts);
            ASSERT_EQ(apart.failure, CArchiveException::none);
            EXPECT_EQ(apart.text, serial.text);
            if (test.taken == Case::All)
                EXPECT_EQ(apart.taken, partCount);
            else
                EXPECT_LT(apart.taken, partCount);
            // With the calling thread reading what no thread has begun, and on one thread.
            EXPECT_EQ(Read(bytes, &parts, 2, true).text, serial.text);
            EXPECT_EQ(Read(bytes, &parts, 1, true).text, serial.text);
        }
    }
}

// A part whose first back-reference names an object of the part before it:
// it and every part after it are read by the calling archive.
TEST_F(ArchivePartsTest, APartThatFailsIsReadHereWithAllAfterIt)
{
    Content content;
    Build(content, 0, 3, 64, 8);
    // The element starting the fourth part read apart refers to one of the third.
    auto* node = new PtNode();
    node->m_ref = content.elements[8 * 3 + 2];
    delete content.elements[8 * 4];
    content.elements[8 * 4] = node;
    CArchivePartsList parts;
    const QByteArray bytes = Write(content, &parts, 8);
    ASSERT_EQ(parts.size(), 1u);
    const Outcome serial = Read(bytes, nullptr);
    const Outcome apart = Read(bytes, &parts);
    EXPECT_EQ(apart.text, serial.text);
    EXPECT_EQ(apart.taken, 3u);   // parts 1 to 3; 4 failed, 5 to 7 are read here
}

// Parts noted where they do not lie: each is found out and read here; the
// result is still the serial read's.
TEST_F(ArchivePartsTest, PartsWhoseEndIsOffAreReadHere)
{
    Content content;
    Build(content, kNested | kRefInPart, 5, 96, 16);
    CArchivePartsList parts;
    const QByteArray bytes = Write(content, &parts, 16);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(parts[0].parts.size(), 5u);
    const Outcome serial = Read(bytes, nullptr);
    struct Damage {
        const char* name;
        std::function<void(CArchiveArrayParts&)> apply;
        size_t taken;   // parts taken over all the same
    };
    const Damage damages[] = {
        // Part 2 would end one element late, past where part 3 starts.
        {"an element later", [](CArchiveArrayParts& a) { a.parts[2].element += 1; }, 1},
        // Part 3 starts a byte late: part 2 ends elsewhere and part 3 cannot be read.
        {"a byte later", [](CArchiveArrayParts& a) { a.parts[2].begin += 1; }, 1},
        // Part 4 expects an index more before it.
        {"an index off", [](CArchiveArrayParts& a) { a.parts[3].firstIndex += 1; }, 2},
        // The array ends elsewhere: the last part is read here.
        {"the end off", [](CArchiveArrayParts& a) { a.end -= 2; }, 4},
        {"the end index off", [](CArchiveArrayParts& a) { a.endIndex += 1; }, 4},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        CArchivePartsList damaged = parts;
        damage.apply(damaged[0]);
        const Outcome apart = Read(bytes, &damaged);
        ASSERT_EQ(apart.failure, CArchiveException::none);
        EXPECT_EQ(apart.text, serial.text);
        EXPECT_EQ(apart.taken, damage.taken);
    }
    // Noted places that cannot be those of this array: it is read as it comes.
    CArchivePartsList wrong = parts;
    wrong[0].count += 1;
    EXPECT_EQ(Read(bytes, &wrong).text, serial.text);
    EXPECT_EQ(Read(bytes, &wrong).taken, 0u);
    wrong = parts;
    std::swap(wrong[0].parts[1], wrong[0].parts[2]);
    EXPECT_EQ(Read(bytes, &wrong).taken, 0u);
    EXPECT_EQ(Read(bytes, &wrong).text, serial.text);
}

// An element that throws: the load fails as the serial one does, wherever
// the element lies, and every object made on any thread is freed.
TEST_F(ArchivePartsTest, AnElementThatThrowsFailsTheLoadAndFreesEverything)
{
    for (const int at : {3, 8 * 2 + 5, 8 * 7 + 1}) {
        SCOPED_TRACE(at);
        Content content;
        Build(content, kNested | kRefInPart | kUnowned, 9, 64, 8);
        // The first item from there fails (references to it stay sound).
        for (size_t j = size_t(at); j < content.elements.size(); ++j) {
            if (auto* item = dynamic_cast<PtItem*>(content.elements[j])) {
                item->m_value = PtItem::kFail;
                break;
            }
        }
        CArchivePartsList parts;
        const QByteArray bytes = Write(content, &parts, 8);
        EXPECT_EQ(Read(bytes, nullptr).failure, CArchiveException::genericException);
        EXPECT_EQ(Read(bytes, &parts).failure, CArchiveException::genericException);
        EXPECT_EQ(Read(bytes, &parts, 2, true).failure, CArchiveException::genericException);
    }
}

// With no class read apart, nothing is taken over.
TEST_F(ArchivePartsTest, OnlySafeClassesAreMadeApart)
{
    Content content;
    Build(content, 0, 2, 40, 8);
    CArchivePartsList parts;
    const QByteArray bytes = Write(content, &parts, 8);
    const Outcome serial = Read(bytes, nullptr);
    const Outcome none = Read(bytes, &parts, 3, false, {RUNTIME_CLASS(PtNode)});
    EXPECT_EQ(none.text, serial.text);
    EXPECT_EQ(none.taken, 0u);
    EXPECT_EQ(Read(bytes, &parts).taken, 4u);
}

// Arrays no longer than a part are not noted; every long one is, nested
// ones too, in the order their counts are written.
TEST_F(ArchivePartsTest, TheRecorderNotesLongArraysAtTheStepGiven)
{
    Content content;
    auto* node = new PtNode();
    for (int i = 0; i < 20; ++i)
        node->m_children.push_back(new PtItem(i));
    content.elements.push_back(node);
    for (int i = 0; i < 16; ++i)
        content.elements.push_back(new PtItem(100 + i));
    CArchivePartsList parts;
    const QByteArray bytes = Write(content, &parts, 16);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].count, 17u);
    EXPECT_EQ(parts[1].count, 20u);
    EXPECT_LT(parts[0].countAt, parts[1].countAt);
    ASSERT_EQ(parts[1].parts.size(), 1u);
    EXPECT_EQ(parts[1].parts[0].element, 16u);
    const Outcome serial = Read(bytes, nullptr);
    const Outcome apart = Read(bytes, &parts);
    EXPECT_EQ(apart.text, serial.text);
    // The outer array's part is taken over; the nested one inside the first
    // part is read as it comes.
    EXPECT_EQ(apart.taken, 1u);
    CArchivePartsList none;
    Write(content, &none, 32);
    EXPECT_TRUE(none.empty());
}

} // namespace
