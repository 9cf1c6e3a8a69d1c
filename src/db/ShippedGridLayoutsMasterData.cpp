#include "db/ShippedGridLayouts.h"

namespace vorda {

std::span<const ShippedGridRow> ShippedGridRowsMasterData()
{
    return {};
}

} // namespace vorda
