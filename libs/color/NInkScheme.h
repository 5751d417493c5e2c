#pragma once
// An ink scheme: for now its owned, ordered list of inks, which the ink levels
// match against. The scheme record with its "PrintScheme" document completes
// this class.
#include "libs/color/NInkColor.h"

#include <memory>
#include <vector>

class NInkScheme : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NInkScheme)
public:
    NInkScheme();
    NInkScheme(const NInkScheme& other);
    NInkScheme& operator=(const NInkScheme& other);
    ~NInkScheme() override;

    std::string GetTagName() const override;

    // Appends a copy of the ink.
    void AddInk(const NInkColor& ink);
    int GetInkCount() const;
    // The ink at the index; an empty ink (defaults only) outside the list.
    const NInkColor& GetInk(int index) const;

private:
    std::vector<std::unique_ptr<NInkColor>> m_inks;
    NInkColor m_noInk;
};
