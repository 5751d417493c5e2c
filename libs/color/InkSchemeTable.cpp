/*
 * Empties an ink scheme table by zeroing it before the nonzero defaults go in.
 */
#include "libs/color/InkSchemeTable.h"

#include <cstring>

void ResetInkTable(InkSchemeTable& table, uint8_t mode)
{
    std::memset(&table, 0, sizeof table);
    table.kind = mode;
    std::memset(table.positions, InkSchemeTable::kNoPosition, sizeof table.positions);
}
