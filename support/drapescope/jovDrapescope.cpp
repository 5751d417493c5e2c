// The exported 3D-model functions over the model classes. Each entry checks
// its pointers first and turns every exception into its code or a null result.
#include "support/drapescope/jovDrapescope.h"
#include "libs/utilities/Boundary.h"

#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NPath.h"
#include "support/drapescope/NDrapescopeData.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The answers of jovDS_SaveModelToStream. The header gives callers these numbers without named
// constants, so changing a value breaks programs that compare against it.
constexpr int kNullModel = -5;
constexpr int kTooSmall = -108;
constexpr int kFailure = -999;

// Compares without regard to case, after dropping one leading dot, so ".XVM" and "xvm" both pass.
// A path with no extension fails.
bool HasModelExtension(const NPath& path)
{
    std::string extension = path.GetExtension().GetUtf8();
    if (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    return NString(extension, NString::kEncodingUTF8)
               .CompareNoCase(std::string("xvm"), NString::kEncodingUTF8) == 0;
}

} // namespace

extern "C" {

NDrapescopeData* jovDS_LoadModelFromFile(const char* path, void* reserved1, void* reserved2)
{
    return jovDS_LoadModelFromFileWithSize(path, 0, 0, 72.0, 72.0, reserved1, reserved2);
}

NDrapescopeData* jovDS_LoadModelFromFileWithSize(const char* path, int sizeY, int sizeX, double resolution,
                                                 double, void* reserved1, void* reserved2)
{
    if (path == nullptr)
        return nullptr;
    try {
        const NPath file(path);
        if (!HasModelExtension(file))
            return nullptr;
        // The exported function takes sizeY before sizeX, but the constructor takes X first. Both
        // are int, so the compiler would not notice a swap.
        return new NDrapescopeData(file, sizeX, sizeY, resolution, reserved1, reserved2);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return nullptr;
    }
}

NDrapescopeData* jovDS_LoadModelFromStream(const char* text, unsigned length, void* reserved1,
                                           void* reserved2)
{
    return jovDS_LoadModelFromStreamWithSize(text, length, 0, 0, 72.0, 72.0, reserved1, reserved2);
}

NDrapescopeData* jovDS_LoadModelFromStreamWithSize(const char* text, unsigned length, int sizeY, int sizeX,
                                                   double resolution, double, void* reserved1,
                                                   void* reserved2)
{
    // The length is checked before the bytes are copied, so an oversized request costs no memory.
    if (text == nullptr || length > NDrapescopeData::kMaxFileBytes)
        return nullptr;
    try {
        // Copies exactly length bytes, so the text needs no NUL at its end.
        std::istringstream stream(std::string(text, length));
        NXML document;
        if (!document.LoadStream(stream))
            return nullptr;
        return new NDrapescopeData(document, sizeX, sizeY, resolution, reserved1, reserved2);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return nullptr;
    }
}

// Meant to be called twice: once with a null buffer to learn the size, then with a buffer of that
// size. Each call builds the whole text again, so a model changed in between may need a different
// size.
int jovDS_SaveModelToStream(NDrapescopeData* model, char* buffer, unsigned* size, unsigned options)
{
    if (model == nullptr)
        return kNullModel;
    try {
        NXML document;
        model->GetXML(document);
        std::ostringstream stream;
        // The mask keeps the two documented option bits and ignores the rest.
        if (!document.SaveStream(stream, options & 3u))
            return kFailure;
        const std::string text = "\xEF\xBB\xBF" + stream.str();
        // Leaves room for the NUL: the longest text accepted has 0xFFFFFFFE bytes, and adding 1
        // still fits a 32-bit unsigned.
        if (text.size() >= 0xFFFFFFFFu)
            return kFailure;
        // The mark is already part of text, so 100 bytes of XML need 3 + 100 + 1 = 104.
        const auto needed = static_cast<unsigned>(text.size() + 1);
        if (buffer == nullptr) {
            if (size != nullptr)
                *size = needed;
            return 0;
        }
        if (size == nullptr)
            return kFailure;
        if (needed > *size)
            return kTooSmall;
        // c_str() ends in a NUL, so copying needed bytes takes the terminator along.
        std::memcpy(buffer, text.c_str(), needed);
        return 0;
    } catch (int code) {
        // An int thrown below is itself the answer, and it passes to the caller without being
        // reported.
        return code;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kFailure;
    }
}

// Takes the address of the handle so that it can be nulled. Deleting a null pointer does nothing,
// so a second call on the same variable has no effect.
void jovDS_DeleteModel(NDrapescopeData** model)
{
    if (model == nullptr)
        return;
    try {
        delete *model;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    *model = nullptr;
}

NDrapescopePanel* jovDS_GetPanelAddr(NDrapescopeData* model, int index)
{
    if (model == nullptr)
        return nullptr;
    try {
        return model->GetPanel(index);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return nullptr;
    }
}

NDrapescopePanel* jovDS_GetPanelByPosition(NDrapescopeData* model, int x, int y, int* position)
{
    int ignored = 0;
    // The reference gives the loop one place to write, whether or not the caller asked for the
    // position.
    int& tested = position != nullptr ? *position : ignored;
    tested = 0;
    if (model == nullptr)
        return nullptr;
    try {
        const auto count = static_cast<int>(model->GetPanelCount());
        // Goes from the last panel to the first, so where outlines overlap the later panel wins.
        for (int i = count - 1; i >= 0; --i) {
            NDrapescopePanel* panel = model->GetPanel(i);
            if (panel != nullptr && panel->ContainsPoint(x, y)) {
                // Counts from the end: with 5 panels and a hit at index 3, one panel was tested
                // before it, and 5 - 1 - 3 = 1.
                tested = count - 1 - i;
                return panel;
            }
        }
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    // Also reached after an exception, so a failed search looks the same to the caller as a point
    // outside all panels.
    tested = -1;
    return nullptr;
}

int jovDS_CalculateTexturePt(NDrapescopePanel* panel, int x, int y, int* textureX, int* textureY,
                             double angle, double resolution)
{
    if (panel == nullptr || textureX == nullptr || textureY == nullptr)
        return -1;
    try {
        // The caller's panel is never changed: the rescaling works on a copy.
        NDrapescopePanel copy(*panel);
        // Must come before the mapping, which reads the texture grid that this call brings to the
        // requested resolution.
        copy.SetTextureResolution(resolution);
        // Results go to locals first, so the caller's outputs change only when the mapping
        // succeeds.
        int32_t h = 0;
        int32_t v = 0;
        if (copy.CalculateTexturePoint(x, y, angle, h, v) != 0)
            return -1;
        *textureX = h;
        *textureY = v;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

// An unchanged resolution is skipped, so repeating a call with the same value does not rescale the
// model grids.
void jovDS_SetModelResolution(NDrapescopeData* model, double resolution)
{
    if (model == nullptr)
        return;
    try {
        // Exact comparison: a NaN on either side counts as a change.
        if (!(resolution == model->GetResolution()))
            model->SetResolution(resolution, true);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

// A null handler acts as a query for the installed one. Null comes back from the catch when the
// exchange itself throws.
NErrorHandler* jovDS_SetErrorHandler(NErrorHandler* handler)
{
    try {
        if (handler == nullptr)
            return NErrorHandler::Get();
        return NErrorHandler::Set(handler);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return nullptr;
    }
}

} // extern "C"
