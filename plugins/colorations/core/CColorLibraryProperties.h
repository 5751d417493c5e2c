#pragma once
// What a colour library's page set-up tells the layout engine: its name and the page
// number ("Page", 1 at first). The other properties answer as the base's (-1).

#include "framework/extensions/CPSProperties.h"
#include "libs/utilities/NString.h"

#include <cstdint>

class CColorLibraryProperties : public CPSProperties
{
public:
    explicit CColorLibraryProperties(const NString& name);
    ~CColorLibraryProperties() override;

    // 0 and the page number as decimal text when the key is exactly "Page" and the text
    // with its NUL fits in size; else -1.
    int32_t GetProperty(const char* key, int32_t unused, char* out, int32_t size);
    // 0 and the page number read from the text as a decimal integer for "Page"; else -1.
    int32_t SetProperty(const char* key, int32_t unused, const char* text);
    // 0 and the name when it fits in size with its NUL; else -1.
    int32_t GetName(char* out, int32_t size);

    int32_t GetPropertyText(const char* name, int32_t reserved, char* text, int32_t size) override
    {
        return GetProperty(name, reserved, text, size);
    }
    bool IsAvailable() override { return true; }
    int32_t GetDocumentName(char* text, int32_t size) override { return GetName(text, size); }

    int32_t GetPage() const { return m_page; }

private:
    NString m_name;
    int32_t m_page = 1;
};
