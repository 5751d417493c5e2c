#pragma once
// The BODY section of a layout: the cell a view repeats once per entry, with two
// margins and an ORDER table (56 entries) that maps entry numbers.

#include "framework/layout/CLayoutContainer.h"

constexpr int32_t kLayoutOrderEntries = 56;

class CLayoutBody : public CLayoutContainer
{
public:
    CLayoutBody(CMemoryController* controller, CLayoutElement* parent);
    ~CLayoutBody() override;

    uint32_t GetKind() const override { return kLayoutKindBody; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutBody& operator=(const CLayoutBody& other);
    // Automatic TOP: below the header and the rules of its layout; LEFT: the header's.
    double GetTop(double scale) const override;
    double GetLeft(double scale) const override;
    // ORDER= takes comma-separated integers into entries 0, 1, ...; numbers past
    // the 56th are ignored.
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;
    int32_t MapIndex(int32_t entry) const override;

    int32_t GetMarginLeft(double scale) const;
    void SetMarginLeft(int32_t value, double scale);
    int32_t GetMarginTop(double scale) const;
    void SetMarginTop(int32_t value, double scale);
    int32_t GetOrder(int32_t entry) const;
    void SetOrder(int32_t entry, int32_t value);
    void ResetOrder();
    void CopyBody(const CLayoutBody& other);

private:
    CScaledDouble m_marginLeft;
    CScaledDouble m_marginTop;
    int32_t m_order[kLayoutOrderEntries] = {};
};
