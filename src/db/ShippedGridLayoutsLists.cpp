/*
 * Supplies the lists group of shipped grid rows, which holds none.
 */
#include "db/ShippedGridLayouts.h"

namespace vorda {

std::span<const ShippedGridRow> ShippedGridRowsLists() { return {}; }

} // namespace vorda
