// jovADMNotifierSuite2: reading a notifier.
#include "libs/adm/jovADMNotifierSuite2.h"

#include "libs/adm/jovADMNotifier.h"

#include <cstring>

wxControl* jovADMNotifierSuite2::GetItem(jovADMNotifier* notifier)
{
    return notifier ? notifier->item : nullptr;
}

wxDialog* jovADMNotifierSuite2::GetDialog(jovADMNotifier* notifier)
{
    return notifier ? notifier->dialog : nullptr;
}

void jovADMNotifierSuite2::GetNotifierType(jovADMNotifier* notifier, char* buffer, unsigned long length)
{
    if (!buffer || length == 0)
        return;
    // A bounded copy: the rest of the buffer is zero-filled, and a type text of
    // length characters or more is left unterminated, as callers expect.
    const char* type = notifier && notifier->type ? notifier->type : "";
    std::strncpy(buffer, type, length);
}

int32_t jovADMNotifierSuite2::IsNotifierType(jovADMNotifier* notifier, const char* type)
{
    if (!notifier || !notifier->type || !type)
        return 0;
    return std::strcmp(notifier->type, type) == 0 ? 1 : 0;
}
