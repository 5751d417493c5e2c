#include "adm/jovADMEntry.h"

jovADMEntry::~jovADMEntry() = default;
