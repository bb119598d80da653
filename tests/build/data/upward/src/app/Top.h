#pragma once

#include "oracle/Higher.h"
