#include "core/Lower.h"
#include "oracle/Higher.h"
#include "engine/Base.h"
#include <QString>
  #  include "../app/Top.h"
#include "Lower.h"
