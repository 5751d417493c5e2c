#include "clean/Element.h"
