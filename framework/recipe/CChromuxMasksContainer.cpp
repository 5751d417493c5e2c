#include "framework/recipe/CChromuxMasksContainer.h"

#include "framework/recipe/CChromuxMaskItem.h"
#include "framework/recipe/CChromuxParser.h"
#include "framework/recipe/ChromuxFixedPoint.h"

#include <cmath>

CChromuxMasksContainer::CChromuxMasksContainer() = default;

CChromuxMasksContainer::~CChromuxMasksContainer() = default;

void CChromuxMasksContainer::Init() {}

int32_t CChromuxMasksContainer::ParseMasks(const char* text, int32_t length)
{
    return CChromuxParser().ForEachEntry(
        text, length, "HUEMASK", CChromuxParser::kMaxEntryValue,
        [this](const char* t, int32_t l, const char* key) { return IsActive(t, l, key); },
        [this](int32_t nn, char** fields, int32_t count) -> int32_t {
            if (count < 4)
                return -1;
            auto* item = static_cast<CChromuxMaskItem*>(Find(nn));
            if (item == nullptr) {
                std::unique_ptr<CChromuxItem> created = std::make_unique<CChromuxMaskItem>();
                item = static_cast<CChromuxMaskItem*>(created.get());
                Insert(nn, created);
            }
            item->SetChannel(nn);
            item->SetPoint0({0, CChromuxParser::ReadDecimal(fields[0])});
            item->SetPoint1({chromux::kFull, CChromuxParser::ReadDecimal(fields[1])});
            item->SetPoint2({chromux::kFull, CChromuxParser::ReadDecimal(fields[2])});
            item->SetPoint3({0, CChromuxParser::ReadDecimal(fields[3])});
            return 0;
        });
}

void CChromuxMasksContainer::ApplyStep(double hue, double lightness, uint16_t* out, int channels)
{
    ApplyStep(hue, lightness, out, channels, m_workLine);
}

void CChromuxMasksContainer::ApplyStep(double hue, double lightness, uint16_t* out, int channels,
                                       NLine& workLine) const
{
    for (const auto& [key, entry] : m_items) {
        const auto* item = static_cast<const CChromuxMaskItem*>(entry.get());
        if (!item->IsActiveMask())
            continue;
        // The edges run between the points: edge k from point k to point k + 1.
        const auto& points = item->GetPoints();
        double u = hue;
        double level = 0;
        for (size_t k = 0; k < 3; ++k) {
            const double x0 = points[k].hue;
            const double x1 = points[k + 1].hue;
            // An edge that runs across 360 degrees is met by the hue one turn up.
            if (x1 > 360 && x0 > x1 - 360 && u <= x1 - 360)
                u += 360;
            if (x0 <= u && u <= x1) {
                // Where the edge meets the vertical line at the hue; a vertical
                // edge is parallel to it and gives no level.
                workLine.NLine::SetPoints(u, 0, u, 360);
                double x = 0, y = 0;
                const int32_t code = item->CChromuxMaskItem::GetSegment(static_cast<int32_t>(k))
                                         ->NSegment::Intersect(workLine, &x, &y);
                level = code == NLine::kCross || code == NLine::kCrossOutside ? y : 0;
                break;
            }
        }
        double f = 2.0 * (1.0 - lightness) * level / 65535.0;
        if (!(f > 0))
            f = 0;
        else if (f > 1)
            f = 1;
        chromux::WriteChannel(out, channels, item->GetChannel(),
                              static_cast<uint32_t>(65535 - static_cast<int32_t>(f * 65535.0)));
    }
}
