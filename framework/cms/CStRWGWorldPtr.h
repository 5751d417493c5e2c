#pragma once
// The process-wide image-file reader of the layout engine's picture items. This base reads
// nothing (-19); a plug-in that can read pictures installs a reader derived from it.
// Constructing a reader makes it the current one; destroying the current one leaves none.

#include "libs/utilities/NPath.h"

#include <cstdint>

class NOffscreen;

class CStRWGWorldPtr
{
public:
    CStRWGWorldPtr();
    virtual ~CStRWGWorldPtr();
    CStRWGWorldPtr(const CStRWGWorldPtr&) = delete;
    CStRWGWorldPtr& operator=(const CStRWGWorldPtr&) = delete;

    // The picture of the file into offscreens[0] (the caller's array of 32), its
    // horizontal resolution (16.16 fixed point) and a second value; 0 or an error code.
    virtual int16_t Read(NPath path, NOffscreen** offscreens, int32_t* resolution, int32_t* second);

    static CStRWGWorldPtr* GetCurrent();
};

// The current reader's Read, or -43 when no reader is installed.
int16_t StReadGWorld(NPath path, NOffscreen** offscreens, int32_t* resolution, int32_t* second);
