#pragma once
// The root of every object that archives can write and read back by class
// name: CObject, its run-time class record and the process-wide registry of
// class names.
//
// A class takes part like this:
//
//     // Shape.h
//     class CShape : public CObject {
//         DECLARE_DYNAMIC(CShape)          // abstract: cannot be created from a file
//     ...
//     class CLine : public CShape {
//         DECLARE_SERIAL(CLine)            // created by name when an archive is read
//     public:
//         void Serialize(CArchive& ar) override;
//     ...
//     // Shape.cpp
//     IMPLEMENT_DYNAMIC(CShape, CObject)
//     IMPLEMENT_SERIAL(CLine, CShape, 1)
//     IMPLEMENT_SERIAL(CLayer, CObject, VERSIONABLE_SCHEMA | 2)
//
// The DECLARE macros open a public section. The run-time class records are
// constant data, so they are valid before any constructor runs; the IMPLEMENT
// macros add a static object that enters the class in the registry when the
// program or library is loaded.

#include "platform/Win32.h"

#include <string_view>

class CArchive;
class CObject;

// Set in a class's schema when an archive may hold its objects under other
// schema numbers: reading then accepts any stored schema and tells the
// object through CArchive::GetObjectSchema.
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

// The schema of classes that archives cannot hold.
constexpr UINT NO_SCHEMA = 0xFFFFu;

struct CRuntimeClass {
    const char* m_lpszClassName;
    UINT m_wSchema;                       // number, possibly with VERSIONABLE_SCHEMA
    CObject* (*m_pfnCreateObject)();      // null for classes that cannot be created by name
    const CRuntimeClass* m_pBaseClass;    // null only for CObject

    // A new default-constructed object owned by the caller, or null when the
    // class has no factory.
    CObject* CreateObject() const;
    // True when this class is base itself or derives from it.
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The schema number without the versionable flag.
    UINT GetSchema() const { return m_wSchema & ~VERSIONABLE_SCHEMA; }
    bool IsVersionable() const { return (m_wSchema & VERSIONABLE_SCHEMA) != 0; }
    // Objects of the class can be written to and created from archives.
    bool IsSerializable() const { return m_pfnCreateObject != nullptr && GetSchema() != NO_SCHEMA; }

    // The registered class of that name, or null.
    static const CRuntimeClass* FromName(std::string_view name);
};

// Enters a class in the registry; the IMPLEMENT macros make one per class.
// Two classes of the same name are a programming error and stop the program.
struct CClassRegistration {
    explicit CClassRegistration(const CRuntimeClass* cls);
};

class CObject {
public:
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Writes or reads the object's own members; the base has none.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* cls) const;
    bool IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                              \
public:                                                                          \
    static const CRuntimeClass class##class_name;                               \
    static const CRuntimeClass* GetThisClass() { return &class##class_name; }   \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_SERIAL(class_name) \
    DECLARE_DYNAMIC(class_name)    \
    static CObject* CreateObject();

#define SOLVANE_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, factory)      \
    constinit const CRuntimeClass class_name::class##class_name = {                       \
        #class_name, UINT(schema), factory, &base_class_name::class##base_class_name};    \
    const CRuntimeClass* class_name::GetRuntimeClass() const                              \
    {                                                                                     \
        return &class_name::class##class_name;                                            \
    }                                                                                     \
    static const CClassRegistration s_classRegistration##class_name(&class_name::class##class_name);

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    SOLVANE_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, NO_SCHEMA, nullptr)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                       \
    CObject* class_name::CreateObject() { return new class_name; }                  \
    SOLVANE_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, &class_name::CreateObject)
