#pragma once
// A drawer's origin as found, set back however the drawing ends (the layout painters).

#include "libs/utilities/gui/NDrawer.h"

class DrawerOriginKept
{
public:
    explicit DrawerOriginKept(NDrawer* drawer) : m_drawer(drawer) { m_drawer->GetOrigin(m_origin); }
    ~DrawerOriginKept() { Restore(); }
    DrawerOriginKept(const DrawerOriginKept&) = delete;
    DrawerOriginKept& operator=(const DrawerOriginKept&) = delete;

    void Restore() { m_drawer->SetOrigin(NDrawerPoint{-m_origin.v, -m_origin.h}); }

private:
    NDrawer* m_drawer;
    NDrawerPoint m_origin; // negated, as GetOrigin gives it
};
