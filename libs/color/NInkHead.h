#pragma once
// One ink level (element "Head"): "ID" (default "0"), the ink's identifier, and
// "Level" (default "0"), its amount 0..255 (255 full ink), both decimal text.
#include "libs/color/NColorBaseXML.h"

class NInkHead : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NInkHead)
public:
    NInkHead();
    explicit NInkHead(const NXML& xml);
    NInkHead(const void* text, uint32_t length);
    NInkHead(const NInkHead& other);
    NInkHead& operator=(const NInkHead& other);
    ~NInkHead() override;

    std::string GetTagName() const override;
    // "ID", then "Level".
    void UpdateChecksum(NChecksum& sum) const override;

    // "ID" and "Level" equal as exact text.
    bool IsEqual(const NInkHead& other) const;
    bool IsNotEqual(const NInkHead& other) const { return !IsEqual(other); }

private:
    void Defaults();
};
