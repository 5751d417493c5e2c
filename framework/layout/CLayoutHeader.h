#pragma once
// The HEADER section of a layout: a container with two margins, which the layout's
// users read (they take no part in placement here).

#include "framework/layout/CLayoutContainer.h"

class CLayoutHeader : public CLayoutContainer
{
public:
    CLayoutHeader(CMemoryController* controller, CLayoutElement* parent);
    ~CLayoutHeader() override;

    uint32_t GetKind() const override { return kLayoutKindHeader; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutHeader& operator=(const CLayoutHeader& other);
    // MARGIN_TOP= and MARGIN_LEFT= take whole numbers: spaces, an optional "-",
    // digits (ten or more read as 2147483647), spaces. Anything else leaves the
    // margin as it was.
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;

    int32_t GetMarginLeft(double scale) const;
    void SetMarginLeft(int32_t value, double scale);
    int32_t GetMarginTop(double scale) const;
    void SetMarginTop(int32_t value, double scale);
    void CopyHeader(const CLayoutHeader& other);

private:
    CScaledDouble m_marginLeft;
    CScaledDouble m_marginTop;
};

// The whole-number reader of the header margins: false when the value is not one.
bool ReadLayoutWholeNumber(const char* value, int32_t length, int32_t& number);
