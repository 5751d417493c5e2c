/*
 * Defines the virtual destructor of the entry base class.
 */
#include "libs/adm/jovADMEntry.h"

jovADMEntry::~jovADMEntry() = default;
