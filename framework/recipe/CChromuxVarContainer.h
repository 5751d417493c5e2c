#pragma once
// The variables of a recipe: "#name=value;" definitions, referred to by a field
// that begins with "_" (so only names that begin with "_" can be referred to).

#include "framework/recipe/CAplhaVar.h"
#include "framework/recipe/CNumericVar.h"
#include "framework/recipe/CVar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CChromuxVarContainer
{
public:
    // The capacity with which recipe readers look a variable up: a value of ten
    // or more characters does not fit and reads as the empty text.
    static constexpr int32_t kLookupCapacity = 10;

    CChromuxVarContainer();
    virtual ~CChromuxVarContainer();
    CChromuxVarContainer(const CChromuxVarContainer&) = delete;
    CChromuxVarContainer& operator=(const CChromuxVarContainer&) = delete;

    // Kind 'a' appends an alphanumeric variable, kind 'n' a numeric one (its
    // value through NString::ToInt); other kinds add nothing.
    virtual void AddVariable(const CVar& var);
    // Names compare exactly. The first alphanumeric variable of the name whose
    // value is shorter than `capacity` is copied with its terminator; then every
    // numeric variable of the name whose decimal text fits writes it over that
    // (the last one wins). `capacity` receives the length of what was written; a
    // name without a match leaves buffer and capacity unchanged.
    virtual void GetValue(const char* name, char* buffer, int32_t& capacity) const;
    virtual const std::vector<std::unique_ptr<CAplhaVar>>& GetAlphaList() const;
    virtual const std::vector<std::unique_ptr<CNumericVar>>& GetNumericList() const;
    virtual void Init();
    virtual void Reset();
    virtual void Release();
    virtual void Clear();

    // A field as the readers take it: the text of the variable it names when it
    // begins with "_" (looked up with kLookupCapacity; empty when unknown or too
    // long), else the field itself.
    std::string Resolve(const char* field) const;

private:
    std::vector<std::unique_ptr<CAplhaVar>> m_alpha;
    std::vector<std::unique_ptr<CNumericVar>> m_numeric;
};
