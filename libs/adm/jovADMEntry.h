// One entry of a dialog-manager list: the client object of its list item (or
// of its menu item), deleted with the item.
#pragma once

#include "libs/adm/ADMExport.h"

#include <cstdint>
#include <wx/clntdata.h>

class jovADMList;
struct SPPlugin;

class JOVADM_API jovADMEntry : public wxClientData
{
public:
    ~jovADMEntry() override;
    virtual void SetID(int32_t id) = 0;
    virtual int32_t GetID() = 0;
    virtual int32_t GetIndex() = 0;
    virtual jovADMList* GetList() = 0;
    virtual void Select(int32_t flag) = 0;
    virtual int32_t IsSelected() = 0;
    virtual void SetText(const char* text) = 0;
    // Writes the text as signature, UTF-8 and a zero byte (an empty text when
    // the buffer is too small).
    virtual void GetText(char* buffer, int32_t length) = 0;
    // Characters of the text, not the bytes GetText needs.
    virtual int32_t GetTextLength() = 0;
    virtual void Enable(int32_t flag) = 0;
    virtual int32_t IsEnabled() = 0;
    virtual void Check(int32_t flag) = 0;
    virtual int32_t IsChecked() = 0;
    virtual void MakeSeparator(int32_t flag) = 0;
    virtual int32_t IsSeparator() = 0;
    virtual void SetPictureID(SPPlugin* plugin, int32_t pictureId, float scaleX, float scaleY) = 0;
};
