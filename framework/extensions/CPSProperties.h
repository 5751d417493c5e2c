#pragma once
// What layout templates and other framework code may ask about the document a command
// works on, without talking to the host. CPSProperties answers nothing (-1, or false
// from IsAvailable); CPSAutomationProperties answers from a snapshot an automation run
// takes at its start. The run makes its snapshot the current properties and deletes it
// at its end; the destructor takes it out of the current slot, so the slot never names
// a deleted object.

#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/ChannelSelection.h"

#include <cstdint>
#include <vector>

class CPSProperties
{
public:
    static constexpr int32_t kNameDoesNotFit = 0xFFFF;

    CPSProperties() = default;
    CPSProperties(const CPSProperties&) = delete;
    CPSProperties& operator=(const CPSProperties&) = delete;
    virtual ~CPSProperties();

    // The text of a named property a layout field shows; reserved is 0.
    virtual int32_t GetPropertyText(const char* name, int32_t reserved, char* text, int32_t size);
    virtual bool IsAvailable();
    virtual int32_t GetObjectCount(int32_t& count);
    // The name of the channel at the index (from 0) with its terminator within size
    // bytes; kNameDoesNotFit when it does not fit or there is no such channel.
    virtual int32_t GetChannelName(int32_t index, char* text, int32_t size);
    // The host's mode number; a mode code without one answers 0 and leaves mode alone.
    virtual int32_t GetImageMode(int32_t& mode);
    virtual int32_t GetPathCount(int32_t& count);
    virtual int32_t GetDocumentName(char* text, int32_t size);
    virtual int32_t GetWidth(double& pixels);
    virtual int32_t GetHeight(double& pixels);
    virtual int32_t GetResolution(double& pixelsPerInch);
    virtual int32_t GetDepth(int32_t& bitsPerChannel);
    virtual int32_t GetRepeatInfo(const VRapport*& repeat);
    // Index of the first channel whose name equals the text exactly, else -1.
    virtual int32_t FindChannel(const char* name);
};

class CPSAutomationProperties : public CPSProperties
{
public:
    static constexpr size_t kNameCapacity = 64; // 63 bytes of UTF-8 and the terminator

    // The name is cut to 63 bytes on a character boundary. The layer and channel lists
    // belong to the run and must outlive this object; the rest is copied.
    CPSAutomationProperties(const char* name, const PSDocumentInfo& document,
                            const std::vector<PSLayerInfo>* layers,
                            const std::vector<PSChannelInfo>* channels, const ChannelSelection& selection,
                            const VRapport& repeat);
    ~CPSAutomationProperties() override;

    int32_t GetPropertyText(const char* name, int32_t reserved, char* text, int32_t size) override;
    bool IsAvailable() override;
    int32_t GetObjectCount(int32_t& count) override;
    int32_t GetChannelName(int32_t index, char* text, int32_t size) override;
    int32_t GetImageMode(int32_t& mode) override;
    int32_t GetPathCount(int32_t& count) override;
    int32_t GetDocumentName(char* text, int32_t size) override;
    int32_t GetWidth(double& pixels) override;
    int32_t GetHeight(double& pixels) override;
    int32_t GetResolution(double& pixelsPerInch) override;
    int32_t GetDepth(int32_t& bitsPerChannel) override;
    int32_t GetRepeatInfo(const VRapport*& repeat) override;
    int32_t FindChannel(const char* name) override;

    const ChannelSelection& GetChannelSelection() const { return m_selection; }
    const std::vector<PSLayerInfo>* GetLayers() const { return m_layers; }

private:
    char m_name[kNameCapacity] = {};
    PSDocumentInfo m_document;
    const std::vector<PSLayerInfo>* m_layers;
    const std::vector<PSChannelInfo>* m_channels;
    ChannelSelection m_selection;
    VRapport m_repeat;
};

CPSProperties* GetCurrentPSProperties();
void SetCurrentPSProperties(CPSProperties* properties);
