#pragma once
// The panels of a 3D texture preview with the model-wide values: size and
// resolution of the model photograph, the wanted texture rate and the reference
// rule. A CList of 8-byte pointers that owns the panels it points to.
//
// Flat form: version 0x00010000, 1024 reserved bytes, the panel count, then the
// panel records (CDrapescopePanel). Reading goes through a byte budget: a record
// that does not fit stops the list with a non-zero status, the panels read so
// far stay, and nothing is read outside the block. A panel of an old record whose
// embedded block was dropped is kept; the list then answers that panel's status.

#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CList.h"

class CDrapescopeData : public CList
{
public:
    CDrapescopeData(CMemoryController* controller, int32_t sizeX, int32_t sizeY, double resolution);
    CDrapescopeData(const CDrapescopeData&) = delete;
    CDrapescopeData& operator=(const CDrapescopeData&) = delete;
    ~CDrapescopeData() override;

    int32_t GetFlattenedSize() const override;
    int16_t Flatten(void* buffer, int32_t* written) const override;
    // Refused (-50, the list unchanged): panel records carry no size of their own, so
    // without the block's length a damaged or hostile block would be read past its end.
    int16_t Unflatten(const void* buffer, int32_t* read) override;
    using CList::Flatten;
    using CList::Unflatten;
    // From a block of length bytes: a version other than 0x00010000 leaves the
    // panels and answers 0.
    virtual int16_t Unflatten(const void* buffer, int32_t length, int32_t* read);
    virtual int32_t GetFlatSize() const;

    virtual void SetPanelsState(int16_t state);
    virtual double GetResolution() const;
    // With rescale every model grid follows the new resolution.
    virtual void SetResolution(double resolution, bool rescale);
    virtual int32_t GetSizeX() const;
    virtual int32_t GetSizeY() const;
    virtual void SetSize(int32_t sizeX, int32_t sizeY, bool rescale);
    // The smallest panel rate limit; 1.0 without panels (or for 0).
    virtual double GetMaxRate() const;
    virtual double GetRate() const;
    virtual void SetRate(double rate, bool rescale);
    // False (nothing copied) when the two points share a coordinate.
    virtual bool GetRule(Point32& start, Point32& end) const;
    virtual void SetRule(const Point32& start, const Point32& end);
    // Moves every model grid (horizontal first).
    virtual void OffsetPanels(int32_t dh, int32_t dv);
    virtual void RemoveAllPanels();
    virtual int16_t Init(int32_t sizeX, int32_t sizeY, double resolution);
    virtual void DeleteAllPanels();

    // A copy of source (or a default panel at the current rate) owned by the list.
    CDrapescopePanel* AddPanel(const CDrapescopePanel* source);
    CDrapescopePanel* AddPanelWithModelGrid(const CFGridSelection& grid);
    CDrapescopePanel* AddPanelWithRect(const VRect& rect);
    void RemovePanel(CDrapescopePanel* panel);
    CDrapescopePanel* GetPanel(int32_t index) const;

private:
    CDrapescopePanel* Append(CDrapescopePanel* panel);

    double m_resolution = 0;
    double m_rate = 1.0;
    int32_t m_sizeX = 0;
    int32_t m_sizeY = 0;
    Point32 m_ruleStart{};
    Point32 m_ruleEnd{};
};
