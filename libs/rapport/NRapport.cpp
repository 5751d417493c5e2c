#include "libs/rapport/NRapport.h"

#include "libs/rapport/RapportArithmetic.h"

#include <algorithm>
#include <new>

NRapport* NRapport::Create(const SetUpValues& values)
{
    NRapport* rapport = new (std::nothrow) NRapport(); // owned by the caller until EndRapport
    if (rapport != nullptr)
        rapport->SetUp(values);
    return rapport;
}

void NRapport::SetUp(const SetUpValues& values)
{
    fValues = values;
    fVRapport.tileType = values.brick != 0 ? 1 : 0;
    fVRapport.offsetNum = values.offsetNum;
    fVRapport.offsetDen = values.offsetDen;
    fVRapport.tileTop = 0;
    fVRapport.tileLeft = 0;
    fVRapport.tileBottom = values.tileHeight;
    fVRapport.tileRight = values.tileWidth;
    fVRapport.secondTop = 0;
    fVRapport.secondLeft = 0;
    fVRapport.originH = values.originH;
    fVRapport.originV = values.originV;

    fRepeater.SetTileWidth(values.tileWidth, false);
    fRepeater.SetTileHeight(values.tileHeight, false);
    fRepeater.Configure(fVRapport, 0, 0);
    fRepeater.SetOriginH(0);
    fRepeater.SetOriginV(0);
    fRepeater.SetStartCorner(0);

    fIterator.reset(new (std::nothrow) NRepeaterIterator(&fRepeater));
}

bool NRapport::InitRepeat(int32_t x, int32_t y, int32_t width, int32_t height, RapportRect& source,
                          RapportRect& destination)
{
    if (!fIterator)
        return false;
    const int64_t left = int64_t{x} + fVRapport.originH;
    const int64_t top = int64_t{y} + fVRapport.originV;
    const RapportRect rect{rapport::ClampToInt32(top), rapport::ClampToInt32(left),
                           rapport::ClampToInt32(top + height), rapport::ClampToInt32(left + width)};
    return fIterator->Begin(rect, 1.0, source, destination);
}

bool NRapport::GetNextRect(RapportRect& source, RapportRect& destination)
{
    if (!fIterator)
        return false;
    return fIterator->Next(source, destination);
}

int NRapport::CalculateSrc4VRects(const RapportRect& r, RapportRect sources[4]) const
{
    using rapport::ClampToInt32;
    using rapport::FloorDiv;
    using rapport::Wrap;
    using rapport::WrapMul;
    using rapport::WrapSub;
    const VRapport& v = fVRapport;
    const int64_t W = int64_t{v.tileRight} - v.tileLeft;
    const int64_t H = int64_t{v.tileBottom} - v.tileTop;
    if (W <= 0 || H <= 0)
        return 0; // no tile to wrap around
    const int64_t RW = int64_t{r.right} - r.left;
    const int64_t RH = int64_t{r.bottom} - r.top;
    const bool drop = v.tileType == 0;
    const int64_t size = drop ? H : W;
    // The shift of one column (drop) or row (brick); it is multiplied by the column or row
    // index without the correction that closes a cycle.
    const int64_t s = v.offsetDen != 0 ? int64_t{v.offsetNum} * size / v.offsetDen : v.offsetNum % size;
    auto piece = [](int64_t top, int64_t left, int64_t bottom, int64_t right) {
        return RapportRect{ClampToInt32(top), ClampToInt32(left), ClampToInt32(bottom), ClampToInt32(right)};
    };
    auto width = [](const RapportRect& p) { return int64_t{p.right} - p.left; };
    auto height = [](const RapportRect& p) { return int64_t{p.bottom} - p.top; };

    if (drop) {
        const int64_t q = FloorDiv(r.left, W);
        const int64_t x0 = Wrap(r.left, W);
        const int64_t y0 = Wrap(WrapSub(r.top, WrapMul(s, q)), H);
        sources[0] =
            piece(y0, x0, std::min<int64_t>(v.tileBottom, y0 + RH), std::min<int64_t>(v.tileRight, x0 + RW));
        const int64_t w1 = width(sources[0]);
        const int64_t h1 = height(sources[0]);
        if (w1 == RW && h1 == RH)
            return 1;
        const int64_t y1 = Wrap(WrapSub(r.top + h1, WrapMul(s, q)), H); // below piece 1
        sources[1] = piece(y1, x0, std::min<int64_t>(v.tileBottom, y1 - h1 + RH), sources[0].right);
        if (w1 == RW && height(sources[1]) + h1 == RH)
            return 3;
        const int64_t q3 = FloorDiv(r.left + w1, W); // right of piece 1
        const int64_t x3 = Wrap(r.left + w1, W);
        const int64_t y3 = Wrap(WrapSub(r.top, WrapMul(s, q3)), H);
        sources[2] = piece(y3, x3, std::min<int64_t>(v.tileBottom, y3 + RH),
                           std::min({int64_t{v.tileRight}, x3 - w1 + RW, x3 + RW}));
        if (height(sources[2]) == RH)
            return 7;
        const int64_t q4 = FloorDiv(r.right, W);
        sources[3] = piece(0, 0, Wrap(WrapSub(r.bottom, WrapMul(s, q4)), H), Wrap(r.right, W));
        return 15;
    }

    const int64_t q = FloorDiv(r.top, H);
    const int64_t y0 = Wrap(r.top, H);
    const int64_t x0 = Wrap(WrapSub(r.left, WrapMul(s, q)), W);
    sources[0] =
        piece(y0, x0, std::min<int64_t>(v.tileBottom, y0 + RH), std::min<int64_t>(v.tileRight, x0 + RW));
    const int64_t w1 = width(sources[0]);
    const int64_t h1 = height(sources[0]);
    if (w1 == RW && h1 == RH)
        return 1;
    const int64_t x1 = Wrap(WrapSub(r.left + w1, WrapMul(s, q)), W); // right of piece 1
    sources[1] = piece(y0, x1, sources[0].bottom, std::min<int64_t>(v.tileRight, x1 - w1 + RW));
    if (width(sources[1]) + w1 == RW && h1 == RH)
        return 3;
    const int64_t q3 = FloorDiv(r.top + h1, H); // below piece 1
    const int64_t y3 = Wrap(r.top + h1, H);
    const int64_t x3 = Wrap(WrapSub(r.left, WrapMul(s, q3)), W);
    sources[2] = piece(y3, x3, std::min({int64_t{v.tileBottom}, y3 - h1 + RH, y3 + RH}),
                       std::min<int64_t>(v.tileRight, x3 + RW));
    if (width(sources[2]) == RW)
        return 7;
    const int64_t q4 = FloorDiv(r.bottom, H);
    sources[3] = piece(0, 0, Wrap(r.bottom, H), Wrap(WrapSub(r.right, WrapMul(s, q4)), W));
    return 15;
}
