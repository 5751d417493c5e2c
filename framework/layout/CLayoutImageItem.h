#pragma once
// IMAGE: an item that loads its picture file itself when PATH is set (through the
// process's picture reader, CStRWGWorldPtr) and keeps the decoded picture plus one copy
// resized to the last drawn size. The picture's own resolution sets its size: drawn at
// 72 / resolution x factor x scale unless WIDTH or HEIGHT give the size.

#include "framework/layout/CLayoutItem.h"
#include "libs/utilities/NPath.h"

#include <memory>

class NOffscreen;

class CLayoutImageItem : public CLayoutItem
{
public:
    CLayoutImageItem(CMemoryController* controller, CLayoutElement* parent,
                     const NPath* baseFolder = nullptr);
    ~CLayoutImageItem() override;

    uint32_t GetKind() const override { return kLayoutKindImage; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutImageItem& operator=(const CLayoutImageItem& other);
    void Draw(NDrawer* drawer, double scale) override;
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;
    void SetScale(double scale) override;

    const NPath& GetFullPath() const { return m_fullPath; }
    // Converts and resolves the path, then loads the file; the reader's result (-43
    // without a reader). A picture that cannot be read leaves the item empty.
    int16_t SetPath(const char* text);
    const NPath& GetBaseFolder() const { return m_baseFolder; }
    void SetBaseFolder(const NPath& folder) { m_baseFolder = folder; }
    bool IsPathRelative() const;
    const NPath& GetGivenPath() const { return m_givenPath; }
    // The absolute form of folder + the given path when that is relative.
    bool ResolvePath(const NPath& folder, NPath& out) const;
    void FreeImages();
    void CopyImageValues(const CLayoutImageItem& other);

    NOffscreen* GetPicture() const { return m_picture.get(); }
    NOffscreen* GetResizedPicture() const { return m_resized.get(); }
    int32_t GetPictureResolution() const { return m_pictureResolution; }
    double GetPictureFactor() const { return m_factor; }

private:
    void RegisterImageAttributes(const NPath* baseFolder);

    NPath m_fullPath;
    NPath m_givenPath;
    NPath m_baseFolder;
    std::unique_ptr<NOffscreen> m_picture;
    std::unique_ptr<NOffscreen> m_resized;
    int32_t m_pictureResolution = 0; // 16.16 fixed point
    int32_t m_secondValue = 0;
    double m_factor = 1.0;
};
