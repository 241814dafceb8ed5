#include "platform/Object.h"
#include "platform/ClassList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// Filled by the static registration objects while the program and its
// libraries load, read-only afterwards. Function-local so that it exists
// whenever the first registration runs, whatever the order of the files.
std::unordered_map<std::string_view, const CRuntimeClass*>& Registry()
{
    static std::unordered_map<std::string_view, const CRuntimeClass*> registry;
    return registry;
}

// Archives store class names in at most this many bytes.
constexpr size_t kMaxClassNameLength = 64;

} // namespace

constinit const CRuntimeClass CObject::classCObject = {"CObject", NO_SCHEMA, nullptr, nullptr};

CClassRegistration::CClassRegistration(const CRuntimeClass* cls)
{
    const std::string_view name(cls->m_lpszClassName);
    // Archives store the schema number in 16 bits.
    const bool badSchema = cls->GetSchema() > 0xFFFF;
    if (name.empty() || name.size() > kMaxClassNameLength || badSchema || !Registry().emplace(name, cls).second) {
        std::fprintf(stderr, "class registration: bad schema, or bad or duplicate name, for \"%s\"\n",
                     cls->m_lpszClassName);
        std::abort();
    }
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    const auto& registry = Registry();
    const auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}

const std::vector<const CRuntimeClass*>& SerializableClasses()
{
    static const std::vector<const CRuntimeClass*> classes = [] {
        std::vector<const CRuntimeClass*> out;
        for (const auto& [name, cls] : Registry()) {
            if (cls->IsSerializable())
                out.push_back(cls);
        }
        std::sort(out.begin(), out.end(), [](const CRuntimeClass* a, const CRuntimeClass* b) {
            return std::string_view(a->m_lpszClassName) < std::string_view(b->m_lpszClassName);
        });
        return out;
    }();
    return classes;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass) {
        if (cls == base)
            return true;
    }
    return false;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&)
{
}

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}
