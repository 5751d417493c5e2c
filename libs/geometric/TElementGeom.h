#pragma once
// Base of the geometric primitives. Nothing in the geometric library throws
// (but for an allocation failure in NewPathPoints): operations report failure
// by their result and leave their outputs untouched.

#include "libs/geometric/TMatrix.h"
#include "libs/geometric/TPathPoint.h"
#include "libs/utilities/NBaseObject.h"

class TElementGeom : public NBaseObject
{
    N_DECLARE_CLASSINFO(TElementGeom)
public:
    ~TElementGeom() override;

    // A new heap copy of the same dynamic class, owned by the caller.
    virtual TElementGeom* Clone() const = 0;
    // Applies the transform in place: 0, or negative when the element cannot be transformed.
    virtual int Transform(const TMatrix& m) = 0;
    // The number of path points the element needs; with a non-null out (sized by
    // a first call) also writes them.
    virtual int GetPathPoints(TPathPoint* out) const = 0;

    // A new array of the element's path points (free it with delete[]); null
    // when it has none. count receives the number.
    TPathPoint* NewPathPoints(int& count) const;
    // Transform by the inverse of m: -1, element unchanged, when m is singular.
    int InverseTransform(const TMatrix& m);

protected:
    TElementGeom() = default;
    TElementGeom(const TElementGeom&) = default;
    TElementGeom& operator=(const TElementGeom&) = default;
};
