#include "db/ShippedGridLayouts.h"

namespace vorda {

std::span<const ShippedGridRow> ShippedGridRowsBills()
{
    return {};
}

} // namespace vorda
