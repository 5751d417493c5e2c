/*
 * Answers questions about a document from values taken earlier, without a call to the host. The
 * base class leaves each output untouched and returns -1 or false, so a caller can hold any
 * properties object and fall back when nothing is known. The automation class fills the outputs
 * from its members and returns 0 for a question it answers. Callers reach the current object
 * through one plain global pointer that neither owns nor locks: whoever sets it keeps the object
 * alive, and the destructor clears it.
 */
#include "framework/extensions/CPSProperties.h"

#include "framework/filters/BoundedText.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSTypes.h"

#include <cstring>

namespace {

constexpr int32_t kUnanswered = -1;

// Setting another object replaces this pointer without deleting the earlier one.
CPSProperties* gCurrentProperties = nullptr;

// Copies text with its terminator when it fits in size bytes.
bool CopyIfFits(const char* source, char* text, int32_t size)
{
    if (text == nullptr || size <= 0) {
        return false;
    }
    // A text of 5 bytes needs a size of at least 6 for the terminator; with 5 it is refused, and
    // the buffer keeps its old contents instead of a cut name.
    const size_t length = std::strlen(source);
    if (length >= static_cast<size_t>(size)) {
        return false;
    }
    std::memcpy(text, source, length + 1);
    return true;
}

} // namespace

CPSProperties::~CPSProperties()
{
    // The test matters when another object has become current meanwhile: deleting the older one
    // must not take the newer one out of the slot.
    if (gCurrentProperties == this) {
        gCurrentProperties = nullptr;
    }
}

int32_t CPSProperties::GetPropertyText(const char*, int32_t, char*, int32_t)
{
    return kUnanswered;
}

bool CPSProperties::IsAvailable()
{
    return false;
}

int32_t CPSProperties::GetObjectCount(int32_t&)
{
    return kUnanswered;
}

int32_t CPSProperties::GetChannelName(int32_t, char*, int32_t)
{
    return kUnanswered;
}

int32_t CPSProperties::GetImageMode(int32_t&)
{
    return kUnanswered;
}

int32_t CPSProperties::GetPathCount(int32_t&)
{
    return kUnanswered;
}

int32_t CPSProperties::GetDocumentName(char*, int32_t)
{
    return kUnanswered;
}

int32_t CPSProperties::GetWidth(double&)
{
    return kUnanswered;
}

int32_t CPSProperties::GetHeight(double&)
{
    return kUnanswered;
}

int32_t CPSProperties::GetResolution(double&)
{
    return kUnanswered;
}

int32_t CPSProperties::GetDepth(int32_t&)
{
    return kUnanswered;
}

int32_t CPSProperties::GetRepeatInfo(const VRapport*&)
{
    return kUnanswered;
}

int32_t CPSProperties::FindChannel(const char*)
{
    return kUnanswered;
}

CPSAutomationProperties::CPSAutomationProperties(const char* name, const PSDocumentInfo& document,
                                                 const std::vector<PSLayerInfo>* layers,
                                                 const std::vector<PSChannelInfo>* channels,
                                                 const ChannelSelection& selection, const VRapport& repeat)
    : m_document(document), m_layers(layers), m_channels(channels), m_selection(selection), m_repeat(repeat)
{
    // A null name is stored as an empty text, so GetDocumentName works on a terminated string in
    // either case.
    StoreFieldText(m_name, sizeof m_name, sizeof m_name - 1, name != nullptr ? name : "");
}

CPSAutomationProperties::~CPSAutomationProperties() = default;

int32_t CPSAutomationProperties::GetPropertyText(const char*, int32_t, char* text, int32_t size)
{
    if (text != nullptr && size != 0) {
        text[0] = '\0';
    }
    return 0;
}

bool CPSAutomationProperties::IsAvailable()
{
    return true;
}

int32_t CPSAutomationProperties::GetObjectCount(int32_t& count)
{
    // The objects counted are the document's channels; the number comes from the document record,
    // since the channel list may be null.
    count = m_document.channelCount;
    return 0;
}

int32_t CPSAutomationProperties::GetChannelName(int32_t index, char* text, int32_t size)
{
    if (m_channels == nullptr || index < 0 || static_cast<size_t>(index) >= m_channels->size()) {
        return kNameDoesNotFit;
    }
    const PSChannelInfo& channel = (*m_channels)[static_cast<size_t>(index)];
    // A name may fill its field to the last byte without a terminator, so the search for its end
    // stops at the field's size.
    const size_t length = strnlen(channel.name, sizeof channel.name);
    if (text == nullptr || size <= 0 || length >= static_cast<size_t>(size)) {
        return kNameDoesNotFit;
    }
    std::memcpy(text, channel.name, length);
    text[length] = '\0';
    return 0;
}

int32_t CPSAutomationProperties::GetImageMode(int32_t& mode)
{
    // A mode outside the table (duotone) leaves the caller's value as it was.
    const int16_t imageMode = psapi::ImageModeOfDocumentMode(static_cast<FourCharCode>(m_document.mode));
    if (imageMode != psapi::kImageModeNone)
        mode = imageMode;
    return 0;
}

int32_t CPSAutomationProperties::GetPathCount(int32_t& count)
{
    count = m_document.pathCount;
    return 0;
}

int32_t CPSAutomationProperties::GetDocumentName(char* text, int32_t size)
{
    return CopyIfFits(m_name, text, size) ? 0 : kUnanswered;
}

int32_t CPSAutomationProperties::GetWidth(double& pixels)
{
    pixels = m_document.width;
    return 0;
}

int32_t CPSAutomationProperties::GetHeight(double& pixels)
{
    pixels = m_document.height;
    return 0;
}

int32_t CPSAutomationProperties::GetResolution(double& pixelsPerInch)
{
    pixelsPerInch = m_document.resolution;
    return 0;
}

int32_t CPSAutomationProperties::GetDepth(int32_t& bitsPerChannel)
{
    bitsPerChannel = m_document.depth;
    return 0;
}

int32_t CPSAutomationProperties::GetRepeatInfo(const VRapport*& repeat)
{
    // The caller gets a pointer into this object, valid as long as the object exists.
    repeat = &m_repeat;
    return 0;
}

int32_t CPSAutomationProperties::FindChannel(const char* name)
{
    if (m_channels == nullptr || name == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_channels->size(); ++i) {
        const PSChannelInfo& channel = (*m_channels)[i];
        const size_t length = strnlen(channel.name, sizeof channel.name);
        // Comparing the lengths first keeps Cy from matching Cyan; the bytes are then compared as
        // they are, so letter case counts. The index suits GetChannelName, which counts from 0 as
        // well.
        if (std::strlen(name) == length && std::memcmp(channel.name, name, length) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

CPSProperties* GetCurrentPSProperties()
{
    return gCurrentProperties;
}

void SetCurrentPSProperties(CPSProperties* properties)
{
    gCurrentProperties = properties;
}
