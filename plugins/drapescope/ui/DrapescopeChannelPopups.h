#pragma once
// The popups that give a panel a channel of the document, built on the document's
// channel list: a few fixed entries, then (after a separator) one entry per alpha
// channel, in the list's order. The current panel (17213) selects the entry of its
// stored name and enables the popup; a choice stores a name and an index in the panel and
// is told with the name. A channel's index is its place in the document's channel list,
// which is what every reader of the panel takes it as.
//   DrapescopeMaskPopupPane (17410): "Ninguno" (name "", index -1), then the channels.
//   DrapescopeShadowsPopupPane (17411): "Ninguno" ("ShadowsNone", -2), a separator,
//     "Original" ("ShadowsImage", -1), then the channels.

#include "framework/filters/PSChannelInfo.h"
#include "framework/panes/PopupPane.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CDrapescopePanel;

class DrapescopeChannelPopupPane : public PopupPane
{
public:
    void ListenToMessage(int32_t message, void* parameter) override;
    void Broadcast(int32_t index) override;
    CDrapescopePanel* Panel() const { return m_panel; }

protected:
    struct Fixed
    {
        int32_t stringID; // 0: a separator
        const char* name;
        int16_t index;
    };
    DrapescopeChannelPopupPane(wxControl* item, std::span<const PSChannelInfo> channels,
                               std::vector<Fixed> fixed, int32_t message);
    virtual std::string StoredName(const CDrapescopePanel& panel) const = 0;
    virtual void Store(CDrapescopePanel& panel, const std::string& name, int16_t index) const = 0;

private:
    std::vector<PSChannelInfo> m_channels;
    std::vector<Fixed> m_fixed;
    int32_t m_message;
    CDrapescopePanel* m_panel = nullptr;
};

class DrapescopeMaskPopupPane : public DrapescopeChannelPopupPane
{
public:
    static constexpr int32_t kMessage = 17410;
    DrapescopeMaskPopupPane(wxControl* item, std::span<const PSChannelInfo> channels);

protected:
    std::string StoredName(const CDrapescopePanel& panel) const override;
    void Store(CDrapescopePanel& panel, const std::string& name, int16_t index) const override;
};

class DrapescopeShadowsPopupPane : public DrapescopeChannelPopupPane
{
public:
    static constexpr int32_t kMessage = 17411;
    DrapescopeShadowsPopupPane(wxControl* item, std::span<const PSChannelInfo> channels);

protected:
    std::string StoredName(const CDrapescopePanel& panel) const override;
    void Store(CDrapescopePanel& panel, const std::string& name, int16_t index) const override;
};
