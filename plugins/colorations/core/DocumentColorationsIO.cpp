/*
 * Moves a coloration set and the information container between memory and the document's
 * resources. Read loads the XML set first, appends the old binary colorations, settles profiles
 * and locations, and loads the information last. Write stores the new XML before it removes any
 * old resource, then stores the information. RemoveDeletedBinaryColorations depends on the
 * identifiers and the "Binary" location that Read put on old colorations, so it must run while the
 * resources still have the positions they were read at.
 */
#include "plugins/colorations/core/DocumentColorationsIO.h"

#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NXML.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

namespace DocumentColorationsIO {

namespace {

constexpr ResType kXCM = FourCC("XCM ");
constexpr ResType kCols = FourCC("Cols");
constexpr ResType kColo = FourCC("Colo");
constexpr ResType kClxo = FourCC("Clxo");
constexpr ResType kIDuD = FourCC("IDuD");

// A missing resource answers as success with found cleared.
int32_t Missing(int32_t status, bool& found)
{
    // Found is set for status 0 alone. A missing resource gives 0 with found cleared, while other
    // failures keep their status, so callers test the status first and found second.
    found = status == 0;
    return status == kResourceMissing ? 0 : status;
}

// The resource's bytes, as many as the helper's handle holds.
int32_t ReadBytes(ResType type, int32_t id, std::vector<uint8_t>& bytes, bool& found)
{
    return Missing(TvrkRdWrRsrcCaller::ReadResourceBytes(bytes, type, id), found);
}

BinaryReadOptions BinaryOptions(const DocumentColorationsOptions& options)
{
    BinaryReadOptions binary;
    binary.finder = options.finder;
    binary.userData = options.userData;
    binary.modeFlag = options.loadOption;
    return binary;
}

// 'Colo' id into the coloration, with 'Clxo' id when there is one.
int32_t ReadOldColoration(int32_t id, NColoration& coloration, bool& found, const BinaryReadOptions& binary)
{
    std::vector<uint8_t> bytes;
    if (const int32_t status = ReadBytes(kColo, id, bytes, found); status != 0 || !found)
        return status;
    size_t consumed = 0;
    if (const int32_t status = ReadBinaryColoration(bytes.data(), bytes.size(), coloration, consumed, binary))
        return status;
    // Kept apart from found, which must stay true when the 'Colo' was read but has no 'Clxo'
    // beside it.
    bool extended = false;
    if (const int32_t status = ReadBytes(kClxo, id, bytes, extended); status != 0 || !extended)
        return status;
    return ReadBinaryColorationExt(bytes.data(), bytes.size(), coloration, consumed, binary);
}

// Labels a coloration that came from a binary resource: "Blue" becomes "Blue*", and it is locked
// against editing. The identifier and location stored here are what RemoveDeletedBinaryColorations
// later uses to tell kept resources from deleted ones.
void MarkOldColoration(NColoration& coloration, int32_t id, const std::string& password)
{
    NString name;
    coloration.GetString("Name", name);
    coloration.SetInt("PS_RSRC_ID", id);
    coloration.SetString("Name", NString(name.GetStdString() + "*"));
    coloration.SetCString("LockEdit", "Y");
    coloration.SetString("Password", NString(password, NString::kEncodingUTF8));
    coloration.SetString("Location", NString(NColoration::LocationName(NColoration::kLocationBinary)));
}

std::string NameOf(const NColoration& coloration)
{
    NString name;
    return coloration.GetString("Name", name) ? name.GetStdString() : std::string();
}

// Either half may be absent without this being an error. If clearing the 'Colo' fails, the 'Clxo'
// is left alone.
int32_t RemovePair(int32_t id)
{
    bool found = false;
    if (const int32_t status = Missing(TvrkRdWrRsrcCaller::ClearResource(kColo, id), found))
        return status;
    return Missing(TvrkRdWrRsrcCaller::ClearResource(kClxo, id), found);
}

// Removes the first 'Colo'/'Clxo' pair whose coloration bears the name; a read failure
// ends the search without removing anything.
int32_t RemoveConverted(const std::string& name, const BinaryReadOptions& binary)
{
    // Identifiers are positions without holes, so the first one not found ends the walk. Returning
    // right after the removal also avoids going on with positions that have just shifted.
    for (int32_t id = 1;; ++id) {
        NColoration stored(binary.modeFlag, nullptr);
        bool found = false;
        if (ReadOldColoration(id, stored, found, binary) != 0 || !found)
            return 0;
        if (NameOf(stored) == name)
            return RemovePair(id);
    }
}

} // namespace

int32_t Read(NColorations& set, bool& binary, CDataContainer& info, const DocumentColorationsOptions& options)
{
    binary = false;
    const BinaryReadOptions binaryOptions = BinaryOptions(options);
    NXML xml;
    int32_t size = 0;
    bool found = false;
    int32_t status = Missing(TvrkRdWrRsrcCaller::GetResourceSize(&size, kXCM, 1), found);
    if (status != 0)
        return status;
    bool xmlFailed = true;
    if (found && size > 0) {
        try {
            status = TvrkRdWrRsrcCaller::ReadStreamResource(xml, kXCM);
        } catch (...) {
            tvrk::TellCurrentFailure("DocumentColorations Read");
            // An exception while reading is folded into the status of a parse failure, so it is
            // ignored below like any other text that does not parse.
            status = -108;
        }
        // Taken before the status is reset to 0 below; otherwise an ignored failure would look
        // like a parsed document.
        const bool parsed = status == 0;
        if (status == -108) {
            // Outside bytes: text that is no colorations XML leaves the set as it was.
            std::clog << "Colorations: the document's XCM resource does not parse; it is ignored\n";
            status = 0;
        } else if (status != 0) {
            return status;
        }
        // XML without a root element counts as failed even though the read succeeded.
        if (parsed && !xml.GetRootName().empty())
            xmlFailed = set.Load(xml, NColorations::kLoadAll, options.finder, options.userData,
                                 options.loadOption) != 0;
    }
    // Decided before the binary colorations are added, so a document holding only those still gets
    // the run's working profiles. The count includes whatever the caller had already put in the
    // set.
    xmlFailed = xmlFailed || set.GetColorationCount() == 0;

    std::vector<uint8_t> bytes;
    if ((status = ReadBytes(kCols, 1, bytes, found)) != 0)
        return status;
    if (found) {
        size_t consumed = 0;
        if ((status = ReadColorationsHeader(bytes.data(), bytes.size(), set, consumed)) != 0)
            return status;
    }

    for (int32_t id = 1;; ++id) {
        auto coloration = std::make_unique<NColoration>(options.loadOption, nullptr);
        // A fresh coloration is built for each identifier, and the one made for the first missing
        // identifier is dropped at the break.
        if ((status = ReadOldColoration(id, *coloration, found, binaryOptions)) != 0)
            return status; // the half-read coloration goes with its owner
        if (!found)
            break;
        if (!options.updating)
            MarkOldColoration(*coloration, id, options.oldPassword);
        binary = true;
        // release() gives up ownership as the set takes the coloration over; until then an early
        // return deletes it.
        set.AddColoration(coloration.release(), false);
    }

    if (xmlFailed) {
        set.SetWorkingProfile(
            NProfile(NString(options.rgbProfile, NString::kEncodingUTF8), options.loadOption, nullptr), 1);
        set.SetWorkingProfile(
            NProfile(NString(options.cmykProfile, NString::kEncodingUTF8), options.loadOption, nullptr), 4);
    }

    // What the document holds is embedded, whichever folder it came from.
    for (size_t i = 0; i < set.GetColorationCount(); ++i) {
        // "Binary" locations are left as they are, since RemoveDeletedBinaryColorations selects by
        // them; a coloration without a location gets none.
        NColoration& coloration = *set.GetColorationAt(int32_t(i));
        NString location;
        if (!coloration.GetString("Location", location))
            continue;
        const int32_t code = NColoration::ParseLocation(location.GetStdString());
        if (code == NColoration::kLocationLocal || code == NColoration::kLocationRemote)
            coloration.SetString("Location",
                                 NString(NColoration::LocationName(NColoration::kLocationEmbedded)));
    }

    // With no 'IDuD' the call succeeds and info keeps what it had.
    if ((status = ReadBytes(kIDuD, 1, bytes, found)) != 0 || !found)
        return status;
    return LoadInformation(bytes.data(), bytes.size(), info);
}

int32_t LoadInformation(const uint8_t* data, size_t size, CDataContainer& info)
{
    // Unflatten takes a 32-bit length, so a larger size is refused before the cast could change
    // it.
    if (size > size_t(INT32_MAX))
        return -108;
    // Read into a copy so that a refused buffer leaves what the run had.
    CDataContainer read(info);
    read.Clear();
    if (const int32_t status = read.Unflatten(data, int32_t(size)))
        return status;
    info = read;
    return 0;
}

int32_t Write(NColorations& set, CDataContainer& info, const DocumentColorationsOptions& options)
{
    NXML xml;
    int32_t status = set.WriteXMLDocument(xml, NColorations::kSaveAll, options.saveFlags);
    if (status != 0)
        return status;
    // Stored before any old resource is removed, so a failure here returns with the binary
    // colorations still in the document.
    if ((status = TvrkRdWrRsrcCaller::WriteStreamResource(xml, kXCM)) != 0)
        return status;

    if (options.updating) {
        // Identifier 0 stands for every resource of the type, unlike the 1-based positions used
        // elsewhere.
        if ((status = RemovePair(0)) != 0)
            return status;
    } else {
        const BinaryReadOptions binary = BinaryOptions(options);
        for (size_t i = 0; i < set.GetColorationCount(); ++i) {
            const NColoration& coloration = *set.GetColorationAt(int32_t(i));
            NString converted;
            // The presence of the entry is enough; its value is not looked at.
            if (!coloration.GetString("v80tov81", converted))
                continue;
            // No matching pair is not an error: the search returns 0 and the loop goes on with the
            // next coloration.
            if ((status = RemoveConverted(NameOf(coloration), binary)) != 0)
                return status;
        }
    }

    // Flatten gets only a pointer, so the buffer must be sized from the same container, unchanged
    // in between.
    std::vector<uint8_t> flat(info.GetFlattenedSize(), 0);
    if ((status = info.Flatten(flat.data())) != 0)
        return status;
    return TvrkRdWrRsrcCaller::WriteResource(flat.data(), int32_t(flat.size()), kIDuD, true);
}

int32_t RemoveDeletedBinaryColorations(NColorations& set)
{
    std::vector<int32_t> kept;
    // Walked from the end so that removing an entry does not shift those still to be visited.
    for (int32_t i = int32_t(set.GetColorationCount()) - 1; i >= 0; --i) {
        NColoration& coloration = *set.GetColorationAt(i);
        NString location;
        if (!coloration.GetString("Location", location) ||
            NColoration::ParseLocation(location.GetStdString()) != NColoration::kLocationBinary)
            continue;
        int32_t id = 0;
        // The identifier has to be read before the coloration leaves the set in the step below.
        if (coloration.GetInt("PS_RSRC_ID", id))
            kept.push_back(id);
        set.RemoveColorationAt(i);
    }
    int32_t removed = 0;
    for (int32_t id = 1;; ++id) {
        // Here id is the position at reading time and position the one now. With resources 1 to 3
        // and 1 and 3 kept, id 2 is removed at position 2, id 3 is then found at position 2 and
        // kept, and id 4 looks at position 3, finds nothing and ends the walk.
        const int32_t position = id - removed;
        int32_t size = 0;
        bool found = false;
        if (const int32_t status =
                Missing(TvrkRdWrRsrcCaller::GetResourceSize(&size, kColo, position), found))
            return status;
        if (!found)
            return 0;
        // The kept list holds the original identifiers, so it is searched for id and not for
        // position.
        if (std::find(kept.begin(), kept.end(), id) != kept.end())
            continue;
        if (const int32_t status = RemovePair(position))
            return status;
        // Counted only once the pair is gone; a failure returns at once and leaves the earlier
        // removals in place.
        ++removed;
    }
}

} // namespace DocumentColorationsIO
