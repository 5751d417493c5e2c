#pragma once
// The root of a layout tree: a title and the three sections HEADER, RULES and
// BODY, parsed from a template's bracket markup. The template text is taken by
// value: the parse blanks the child tags it has taken in its own copy.

#include "framework/layout/CLayoutElement.h"
#include "framework/layout/LayoutOutputOrigin.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

#include <memory>

class CLayoutBody;
class CLayoutHeader;
class CLayoutRules;

// A rectangle of the layout's bounds: top, left, bottom, right.
struct LayoutBounds
{
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};
struct LayoutPixelBounds
{
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
};

class CLayout : public CLayoutElement
{
public:
    CLayout(CMemoryController* controller, CLayoutElement* parent);
    CLayout(const CLayout& other, CLayoutElement* parent);
    ~CLayout() override;

    uint32_t GetKind() const override { return kLayoutKindLayout; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayout& operator=(const CLayout& other);
    void Draw(NDrawer* drawer, double scale) override;
    int16_t RenderToOutput(const LayoutRenderPass& pass) override;
    void Reset() override;
    void SetScale(double scale) override;
    void ApplyScaleToGeometry(double factor) override;
    const CLayoutElement* GetSection(uint32_t kind) const override;

    // 0, or the first non-zero result of a section's parse. The base folder (bytes
    // with a byte-order mark, or null) goes to the items that resolve file names.
    int16_t ParseTemplate(std::string text, const char* baseFolder);
    // The title as UTF-8 bytes with their mark (EF BB BF) in front.
    std::string GetTitle() const;
    void SetTitle(const char* text);
    CLayoutHeader* GetHeader() const { return m_header.get(); }
    CLayoutBody* GetBody() const { return m_body.get(); }
    CLayoutRules* GetRules() const { return m_rules.get(); }
    bool HasHeader() const;
    bool HasBody() const;
    bool HasRules() const;
    // The bounds of a grid of rows x columns body cells below the header (when
    // asked for) and the rules; the section rectangles go to the outputs given.
    void GetBounds(LayoutBounds& bounds, bool withHeader, int32_t rows, int32_t columns, double scale,
                   LayoutBounds* header = nullptr, LayoutBounds* rules = nullptr,
                   LayoutBounds* body = nullptr) const;
    void GetBoundsPixels(LayoutPixelBounds& bounds, bool withHeader, int32_t rows, int32_t columns,
                         double resolution, double scale, LayoutPixelBounds* header = nullptr,
                         LayoutPixelBounds* rules = nullptr, LayoutPixelBounds* body = nullptr) const;
    void DeleteSectionChildren();
    void Clear();
    // The template file's path with its mark; empty for templates given as text.
    std::string GetPath() const;
    // With load, the file is loaded first and the path kept only on success
    // (LoadLayoutFile.cpp, beside the load).
    int16_t SetPath(const NPath& path, bool load);
    void CopyLayout(const CLayout& other, bool copyIndex);

private:
    void CreateSections();

    NString m_title;
    std::unique_ptr<CLayoutHeader> m_header;
    std::unique_ptr<CLayoutBody> m_body;
    std::unique_ptr<CLayoutRules> m_rules;
    NPath m_path;
};
