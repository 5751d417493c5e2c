#pragma once
// A pane's cached offscreen and the dialog-manager image it is shown through.
// Both are kept between draws and made again only when their width, height or
// resolution change.

#include <cstdint>
#include <memory>

class NDrawer;
class NOffscreen;

class ItemADMOffscreen
{
public:
    ItemADMOffscreen();
    ItemADMOffscreen(const ItemADMOffscreen&) = delete;
    ItemADMOffscreen& operator=(const ItemADMOffscreen&) = delete;
    virtual ~ItemADMOffscreen();

    // The cached offscreen of that size and resolution, made anew when it differs.
    virtual NOffscreen* GetOffscreen(int32_t width, int32_t height, float resolution);
    // Shows the offscreen (the cached one when null) at (h, v) of the drawer;
    // nothing without an offscreen or when it cannot be copied into the image.
    virtual void Draw(NDrawer* drawer, int32_t h, int32_t v, NOffscreen* offscreen);

    NOffscreen* GetImage() const { return m_image; }

private:
    std::unique_ptr<NOffscreen> m_offscreen;
    NOffscreen* m_image = nullptr; // made by the dialog manager's image suite
};
