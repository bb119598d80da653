#pragma once

#include "engine/high/High.h"
#include "engine/Public.h"
