#include "framework/host/CommandRoad.h"

#include "framework/host/AutomationWXPlugin.h"
#include "platform/psapi/PSCodes.h"

int32_t RunCommandWork(const std::function<int32_t()>& work) noexcept
{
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
    } catch (...) {
        return int32_t(FourCC("fbar"));
    }
}
