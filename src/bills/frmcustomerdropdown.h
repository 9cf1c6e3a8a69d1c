#pragma once
// The customer drop-down under a customer name box (the delivery note's, the receipt's): every
// customer (no class rows) by name, one row each: row number, FItemID (hidden), code, name,
// phone, address and full pinyin (hidden), 20 pixels high. The name is column 3; columns 2 to 6
// are searched (FindCustomerRow, bills/CustomerEntry.h).

namespace vorda {

class DataGrid;
class Db;

inline constexpr int kCustomerDropDownNameCol = 3;
inline constexpr int kCustomerDropDownFirstSearchedCol = 2;
inline constexpr int kCustomerDropDownLastSearchedCol = 6;

void FillCustomerDropDown(Db &db, DataGrid &grid);

} // namespace vorda
