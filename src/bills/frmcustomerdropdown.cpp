#include "bills/frmcustomerdropdown.h"

#include "base/Db.h"
#include "ui/DataGrid.h"

#include <QHeaderView>

namespace vorda {

void FillCustomerDropDown(Db &db, DataGrid &grid)
{
    Query q = db.query(
        QStringLiteral("select FItemID,fbianma,fname,fphone,faddress,FQUANPIN from picuslink "
                       "where FParentID<>0 order by fname"));
    DataGrid::UpdateScope update(grid);
    grid.clear();
    grid.setRowCount(1);
    grid.setColCount(7);
    int r = 0;
    while (q.next()) {
        ++r;
        grid.setRowCount(r + 1);
        grid.setCells(0, r, QString::number(r));
        for (int c = 1; c <= 6; ++c)
            grid.setCells(c, r, q.text(c - 1));
    }
    if (r == 0)
        grid.setRowCount(2);
    const int widths[] = {30, 0, 49, 186, 92, 85, 0};
    for (int c = 0; c < 7; ++c)
        grid.setColWidth(c, widths[c]);
    grid.verticalHeader()->setDefaultSectionSize(20);
}

} // namespace vorda
