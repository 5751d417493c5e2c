/*
 * Destroys only the wrapper itself; the dialog it points to stays alive.
 */
#include "libs/adm/DataWrapper.h"

DataWrapper::~DataWrapper() = default;
