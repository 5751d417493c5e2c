#include "adm/DataWrapper.h"

DataWrapper::~DataWrapper() = default;
