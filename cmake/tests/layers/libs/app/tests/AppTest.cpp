// Links platform/side only through the object library whose files it takes in; includes
// platform/extra, which only its component's test row allows.
#include "platform/extra/Extra.h"
