/*
 * Construction and destruction of the test objects run through shared file-level counters and a
 * count per address, which Reset clears together. Each Serialize that handles members reads them
 * in the order it writes them, since the stream carries no field names. Destructors delete just
 * the members a class owns, so a pointer shared by mistake shows up in NoneDestroyedTwice.
 */
#include "platform/ArchiveTestClasses.h"

#include <cstdlib>
#include <map>

namespace {

std::map<const void*, int>& Destructions()
{
    static std::map<const void*, int> counts;
    return counts;
}

std::vector<void*>& Graveyard()
{
    static std::vector<void*> memory;
    return memory;
}

int g_live = 0;
int g_constructed = 0;

} // namespace

IMPLEMENT_DYNAMIC(ArTracked, CObject)
IMPLEMENT_SERIAL(ArItem, ArTracked, 1)
IMPLEMENT_SERIAL(ArNode, ArTracked, 1)
IMPLEMENT_SERIAL(ArChain, ArTracked, 1)
IMPLEMENT_SERIAL(ArPair, ArTracked, 1)
IMPLEMENT_DYNAMIC(ArShapeBase, ArTracked)
IMPLEMENT_SERIAL(ArShape, ArShapeBase, 1)
IMPLEMENT_SERIAL(ArOther, ArTracked, 1)
IMPLEMENT_SERIAL(ArVersioned, ArTracked, VERSIONABLE_SCHEMA | 2)

ArTracked::ArTracked()
{
    ++g_live;
    ++g_constructed;
}

ArTracked::~ArTracked()
{
    --g_live;
    // The address can stand for the object because operator delete parks the block: malloc cannot
    // give it to a later object before Reset.
    ++Destructions()[this];
}

void* ArTracked::operator new(size_t size)
{
    return std::malloc(size);
}

void ArTracked::operator delete(void* p)
{
    if (p)
        Graveyard().push_back(p);
}

int ArTracked::Live()
{
    return g_live;
}

int ArTracked::Constructed()
{
    return g_constructed;
}

bool ArTracked::NoneDestroyedTwice()
{
    for (const auto& [object, count] : Destructions()) {
        if (count != 1)
            return false;
    }
    return true;
}

void ArTracked::Reset()
{
    for (void* p : Graveyard())
        std::free(p);
    Graveyard().clear();
    Destructions().clear();
    g_live = 0;
    g_constructed = 0;
}

void ArItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_value;
    } else {
        ar >> m_value;
        if (m_value == kFail)
            throw CArchiveException(CArchiveException::genericException);
    }
}

ArNode::~ArNode()
{
    for (ArItem* item : m_items)
        delete item;
}

void ArNode::Serialize(CArchive& ar)
{
    // An item that is both m_ref and in m_items is written in full here and as a back-reference in
    // the array.
    if (ar.IsStoring())
        ar << m_ref;
    else
        m_ref = ar.ReadReference<ArItem>();
    SerializeObjects(ar, m_items);
}

void ArChain::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_next;
    else
        ar >> m_next;
}

ArPair::~ArPair()
{
    delete m_first;
    delete m_second;
}

void ArPair::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_first << m_second;
    else
        ar >> m_first >> m_second;
}

void ArVersioned::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_child << m_a << m_b;
        return;
    }
    ar >> m_child;
    // Asked after the child, whose own schema is 1, has been read; the answer must still be this
    // object's schema. With schema 1, m_b keeps its 0.
    m_schema = ar.GetObjectSchema();
    m_schemaAgain = ar.GetObjectSchema();
    ar >> m_a;
    if (m_schema >= 2)
        ar >> m_b;
}
