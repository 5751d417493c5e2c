#pragma once

#include <cstdint>
#include <string>

class NBaseObject;

// Runtime record of one class of the NBaseObject family: its name, its size,
// an optional factory and a link to the record of its base class. Records are
// reached through an object (GetClassInfo) or a class's static GetThisClass,
// never looked up by name; type tests compare record addresses.
struct NClassInfo
{
    using CreateFunction = NBaseObject* (*)();
    using BaseGetter = const NClassInfo* (*)();

    std::string className;
    int32_t objectSize = 0;
    uint32_t schema = 0xFFFF;
    CreateFunction createObject = nullptr;
    BaseGetter getBaseClass = nullptr;

    // True when this record is pTarget or one of its ancestors is.
    bool IsDerivedFrom(const NClassInfo* pTarget) const;

    // A new object of the class, or null when pInfo is null, the class has no
    // factory, or the factory failed (anything it throws is swallowed).
    static NBaseObject* CreateObject(const NClassInfo* pInfo);
    NBaseObject* CreateObject() const { return CreateObject(this); }
};

// Declares the record accessors inside a class body.
#define N_DECLARE_CLASSINFO(ClassName)                                                                       \
public:                                                                                                      \
    static const NClassInfo* GetThisClass();                                                                 \
    const NClassInfo* GetClassInfo() const override;

// Defines the record of a class whose objects are never created through it.
#define N_IMPLEMENT_CLASSINFO(ClassName, BaseName)                                                           \
    const NClassInfo* ClassName::GetThisClass()                                                              \
    {                                                                                                        \
        static const NClassInfo info{#ClassName, static_cast<int32_t>(sizeof(ClassName)), 0xFFFF, nullptr,   \
                                     &BaseName::GetThisClass};                                               \
        return &info;                                                                                        \
    }                                                                                                        \
    const NClassInfo* ClassName::GetClassInfo() const                                                        \
    {                                                                                                        \
        return GetThisClass();                                                                               \
    }

// Defines the record of a class with a factory (default constructor).
#define N_IMPLEMENT_DYNCREATE(ClassName, BaseName)                                                           \
    const NClassInfo* ClassName::GetThisClass()                                                              \
    {                                                                                                        \
        static const NClassInfo info{#ClassName, static_cast<int32_t>(sizeof(ClassName)), 0xFFFF,            \
                                     []() -> NBaseObject* { return new (std::nothrow) ClassName(); },        \
                                     &BaseName::GetThisClass};                                               \
        return &info;                                                                                        \
    }                                                                                                        \
    const NClassInfo* ClassName::GetClassInfo() const                                                        \
    {                                                                                                        \
        return GetThisClass();                                                                               \
    }
