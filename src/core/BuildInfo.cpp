#include "core/BuildInfo.h"
