#pragma once
// A reference to a colour profile that is opened only when somebody needs it. It is
// in one of three states: resolved (it holds one reference to an open profile),
// named (a name or path to load from later) or unnamed (the working profile of a
// space is meant). The first GetHandle resolves it; from then on it holds the handle.
#include <cstdint>

#include "libs/color/ColorCMM.h"
#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

class NColorBaseXML;

class NPromisedProfile : public NBaseObject
{
    N_DECLARE_CLASSINFO(NPromisedProfile)

public:
    explicit NPromisedProfile(NColorBaseXML* owner = nullptr);
    NPromisedProfile(const NString& name, const NPath& path, NColorBaseXML* owner);
    NPromisedProfile(const NPromisedProfile& other, NColorBaseXML* owner);
    // Retains the handle when it is not null; the caller keeps its own reference.
    NPromisedProfile(ProfileHandle handle, NColorBaseXML* owner);
    NPromisedProfile(const NPromisedProfile&) = delete;
    NPromisedProfile& operator=(const NPromisedProfile&) = delete;
    ~NPromisedProfile() override;
    static NBaseObject* CreateInstance();

    void Init(NColorBaseXML* owner);
    // Closes the handle; unnamed with no space. The owner stays.
    void Reset();
    int SetHandle(ProfileHandle handle);
    int SetNameAndPath(NString name, NPath path);
    // Stores name and path and opens at once: 0, or -1 when nothing opened.
    int Load(NString name, NPath path);
    int SetSpace(int32_t space);
    // Swaps the handle only (retains the new one, closes the old one).
    void ReplaceHandle(ProfileHandle handle);
    void Assign(const NPromisedProfile& other);

    // The held handle (borrowed), or a new reference with retain; resolves first.
    ProfileHandle GetHandle(bool retain);
    bool IsUnresolved() const { return m_handle == nullptr; }
    int32_t GetSpace() const;
    void GetName(NString& out) const;
    void GetPath(NString& out) const;
    // Both resolved: the library compares; otherwise space, name and path byte for byte.
    bool Equals(const NPromisedProfile& other) const;
    bool Differs(const NPromisedProfile& other) const { return !Equals(other); }
    NColorBaseXML* GetOwner() const { return m_owner; }
    void SetOwner(NColorBaseXML* owner) { m_owner = owner; }

private:
    // An information item of the open profile, else the stored text; out is left as it
    // was when the library cannot answer.
    void ReadText(int item, const NString& stored, NString& out) const;

    ProfileHandle m_handle = nullptr;
    int32_t m_space = 0xFFFF;
    NString m_name;
    NPath m_path;
    NColorBaseXML* m_owner = nullptr;
};
