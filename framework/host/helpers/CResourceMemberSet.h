#pragma once
// A set the plug-ins store in the document as its own stream plus one stream per member:
// the coloration set ('Cols' with its colorations in 'Colo') and the extended coloration
// set ('Clxs' with 'Clxo'). The resources caller reaches both only through this
// interface and the members' list streams (CList's flattened form); the coloration sets
// and the framework extensions implement it, so this layer needs none of their classes.

#include <cstdint>

class CList;

class CResourceMemberSet
{
public:
    virtual ~CResourceMemberSet() = default;

    // The set's own stream: its size, the stream written into size bytes, and the set
    // read from length bytes (0, or a non-zero code when the bytes do not hold a set).
    virtual int32_t GetSetStreamSize() const = 0;
    virtual int16_t WriteSetStream(void* buffer) const = 0;
    virtual int16_t ReadSetStream(const void* buffer, int32_t length) = 0;

    // Gives a new member for a stored member stream, owned by the set (the coloration
    // set's new coloration at position 0 with an empty name, the extended set's member
    // with the arguments 0 and 0); null when the set makes none.
    virtual CList* NewMember() = 0;
    virtual int32_t CountMembers() const = 0;
    virtual const CList* GetMember(int32_t index) const = 0;
};
