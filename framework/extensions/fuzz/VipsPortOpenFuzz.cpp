// Image files come from users' disks: any bytes read as an image file into a layer port
// over the host's channel ports give a filled port or a status, never a fault.
#include "framework/extensions/CPSRsrcController.h"
#include "framework/extensions/CVipsLayerPort.h"
#include "framework/host/ports/CPILayerPort.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"
#include "platform/vips/tests/VipsTestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tvrk::host::Host host;
    const std::string path = tvrk::test::WriteScratchImageOfAtMost(data, size, int64_t(1) << 20);
    if (path.empty())
        return 0;
    CVipsLayerPort files;
    CPILayerPort port(tvrk::host::suites::GetChannelPortsSuite(), 3, "fuzz", 8);
    CNewDataController memory;
    CPSRsrcController resources(&memory);
    int32_t h = 0, v = 0;
    void* profile = nullptr;
    size_t profileSize = 0;
    files.ReadFile(path.c_str(), &port, &h, &v, &profile, &profileSize, &resources);
    std::free(profile);
    tvrk::host::ChannelPorts::ReleaseCallPorts();
    return 0;
}
