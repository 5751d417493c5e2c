#pragma once

#include <QString>

// Binds the stand-in RIP engine once for the whole test binary; true when it is bound.
bool BindStandInEngine();
