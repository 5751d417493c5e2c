#pragma once
// A field item that shows a picture file through the shared picture cache (its
// controller), with PATH and RATE. Made by code only: no template tag names it.

#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutSharedImageController.h"

#include <memory>

class CLayoutSharedImageItem : public CLayoutFieldItem
{
public:
    CLayoutSharedImageItem(CMemoryController* controller, CLayoutElement* parent,
                           const NPath* baseFolder = nullptr);
    ~CLayoutSharedImageItem() override;

    uint32_t GetKind() const override { return kLayoutKindSharedImage; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutSharedImageItem& operator=(const CLayoutSharedImageItem& other);
    void Draw(NDrawer* drawer, double scale) override;
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;
    void SetScale(double scale) override;

    const NPath& GetImagePath() const;
    // The controller's result (the field's own SetPath keeps its text value).
    int16_t SetImagePath(const char* text);
    const NPath& GetBaseFolder() const;
    void SetBaseFolder(const NPath& folder);
    int32_t GetRateMode() const;
    void SetRateMode(int32_t mode);
    CLayoutSharedImageController* GetController() const { return m_image.get(); }
    void DeleteController() { m_image.reset(); }
    // The item-level values and the controller's settings (field and text values stay).
    void CopySharedImageValues(const CLayoutSharedImageItem& other);

private:
    std::unique_ptr<CLayoutSharedImageController> m_image;
};

// RATE: "S" 1, "R" 2, "F" 3, "Z" 4 (any case); another value is a percentage, mode 0.
// percent receives it (0 for a letter, and for a number that is not positive and finite,
// which leaves the scale alone).
int32_t ParseLayoutRate(const char* value, int32_t length, double& percent);
