#include "framework/host/CommandRoad.h"

#include "framework/host/AutomationWXPlugin.h"
#include "libs/utilities/Boundary.h"
#include "platform/psapi/PSCodes.h"

int32_t RunCommandWork(const std::function<int32_t()>& work, const char* where) noexcept
{
    // The codes a command raises on purpose are its answer; anything else is a
    // failure, logged once at the boundary.
    return tvrk::AtBoundary(where, int32_t(FourCC("fbar")), [&]() -> int32_t {
        try {
            if (!work)
                return int32_t(FourCC("Parm"));
            return work();
        } catch (AutomationWXPlugin* raised) {
            return raised ? raised->LastError() : int32_t(FourCC("Parm"));
        } catch (int32_t code) {
            return code;
        } catch (uint32_t code) {
            return static_cast<int32_t>(code);
        }
    });
}
