#include "plugins/tesmaro/TesmaroDialogPort.h"

#include <new>

namespace {

class CancelledDialog final : public TesmaroDialogPort
{
public:
    int32_t Modal(SPPlugin*, int32_t, TesmaroDialogValues&) override { return kCancel; }
};

} // namespace

std::unique_ptr<TesmaroDialogPort> MakeTesmaroDialog()
{
    return std::unique_ptr<TesmaroDialogPort>(new (std::nothrow) CancelledDialog);
}
