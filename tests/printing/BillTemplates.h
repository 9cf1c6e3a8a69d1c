#pragma once
// Small bill templates the print tests build: items placed by type, and a delivery note that
// prints a marker, the bill number and the lines' sizes.

#include "printing/ReportTemplate.h"

#include <QString>

namespace vorda::test {

// An item of `type` showing `what`: the text, the field or the parameter.
inline ReportItem PrintItem(ReportItemType type, const QString &what, double x, double y = 0,
                            double width = 40)
{
    ReportItem item;
    item.type = type;
    if (type == ReportItemType::Text)
        item.text = what;
    else if (type == ReportItemType::Parameter)
        item.parameter = what;
    else
        item.field = what;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = 6;
    return item;
}

// The marker and the bill number in the page header, one grid row per line with its guige.
inline ReportTemplate NoteTemplate(const QString &marker)
{
    ReportTemplate t;
    t.page.paper = QStringLiteral("A5");
    t.pageHeader.height = 12;
    t.pageHeader.items.push_back(PrintItem(ReportItemType::Text, marker, 0, 0, 60));
    t.pageHeader.items.push_back(PrintItem(ReportItemType::Field, QStringLiteral("单号"), 70));
    ReportDetail d;
    ReportColumn guige;
    guige.title = guige.field = QStringLiteral("规格");
    guige.width = 30;
    d.columns.push_back(guige);
    t.detail = d;
    return t;
}

inline QByteArray NoteTemplateBytes(const QString &marker)
{
    return WriteReportTemplate(NoteTemplate(marker));
}

} // namespace vorda::test
