#pragma once
// What the value walks of the bill editors' lists need to know of the catalogue's indexes.

#include <QString>

namespace vorda {

// A line's product as one text (pinyin, code, description, name and size, tab-separated, in
// this order): the line tables the bill editors read their past products from are indexed on
// it. The expression is matched by its text: use this constant.
inline constexpr char kPastProductKey[] =
    "(coalesce(fxinghaopym,'')||'\t'||coalesce(fbianma,'')||'\t'||coalesce(fname,'')||'\t'||"
    "coalesce(fxinghao,'')||'\t'||coalesce(fguige,''))";

// Whether the catalogue gives the table, on this engine, an index whose first column is that
// column or expression (compared as text, without regard to case): a walk from value to value
// over it is one index seek per value.
bool HasIndexLedBy(const QString &table, const QString &expression, bool postgres);

} // namespace vorda
