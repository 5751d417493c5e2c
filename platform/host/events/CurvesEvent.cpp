// 'Crvs' with a curves file: the file's curve over the target channels.
#include "platform/host/HostError.h"
#include "platform/host/events/CurvesFile.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/EventContext.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>

namespace tvrk::host::events {

using namespace desc;

// Returns false for an event with another code and true once the curve is applied. The key, the
// file, the depth and the flatness are all tested before ctx.Change, so a refusal by any of them
// throws with the document untouched.
bool CurvesEvent(EventContext& ctx)
{
    if (ctx.event != FourCC("Crvs"))
        return false;
    const auto path = OptAliasPath(ctx.in, FourCC("Usng"));
    if (!path)
        throw HostError(psapi::kPSKeyNotFoundErr, "'Crvs' needs the curves file under 'Usng'");
    const auto curve = CurvesFile::Read(*path);
    if (!curve)
        throw HostError(psapi::kPSBadDataErr, "the curves file does not read");
    HostDocument& hd = ctx.TargetDoc();
    Document& doc = *hd.doc;
    if (doc.Depth() != 8 && doc.Depth() != 16)
        throw HostError(psapi::kPSParamErr, "curves apply to 8- and 16-bit documents");
    if (!doc.Layers().empty())
        throw HostError(psapi::kPSParamErr, "the host applies curves files to flat documents only");
    // A copy, so filling in the default does not alter the document's own targets. With no target
    // set, the curve runs over the component channels and skips the rest.
    std::vector<int> targets = hd.targetChannels;
    if (targets.empty())
        for (size_t i = 0; i < doc.Channels().size(); ++i)
            if (doc.Channels()[i].IsComponent())
                targets.push_back(int(i));
    ctx.Change(hd, "Curves");
    for (int i : targets) {
        // The plane is taken by reference, so the rows are rewritten in place, one at a time
        // through a single row buffer.
        TiledPlane& p = doc.MutableChannels().at(size_t(i)).plane;
        const int bytes = p.BytesPerSample();
        std::vector<uint8_t> row(size_t(p.Width()) * size_t(bytes));
        for (int32_t y = 0; y < p.Height(); ++y) {
            p.ReadRow(y, 0, p.Width(), row.data());
            for (size_t x = 0; x < size_t(p.Width()); ++x) {
                if (bytes == 1) {
                    row[x] = curve->Map8(row[x]);
                } else {
                    // The row is a byte buffer, so a 16-bit sample is copied out and back rather
                    // than read through a cast pointer. The depth test above admits 8 and 16 bits
                    // only, hence the fixed step of 2.
                    uint16_t v;
                    std::memcpy(&v, row.data() + 2 * x, 2);
                    v = curve->Map16(v);
                    std::memcpy(row.data() + 2 * x, &v, 2);
                }
            }
            p.WriteRow(y, 0, p.Width(), row.data());
        }
    }
    return true;
}

} // namespace tvrk::host::events
