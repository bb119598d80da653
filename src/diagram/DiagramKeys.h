#pragma once

#include "core/CoreTypes.h"

class TBrenvoDiagram;

// The most table names one foreign-key query asks for: Oracle refuses longer lists (ORA-01795).
inline constexpr int DiagramKeyNamesPerQuery = 1000;

// Reloads the foreign keys between the diagram's tables from the dictionary of ConnID: clears
// every key, then asks per schema for the keys its tables own, at most DiagramKeyNamesPerQuery
// names per query, and adds each key whose tables and columns are in the diagram. Query errors
// propagate; the keys read before the error stay.
void LoadDiagramForeignKeys(TConnID ConnID, TBrenvoDiagram &Diagram);
