#pragma once

// Connection id issued by the Oracle manager: 1, 2, 3 ... for new sessions; -1 stands for none
// (a module descriptor's open call reads it as "the current connection").
using TConnID = int;

constexpr TConnID NoConnection = -1;
