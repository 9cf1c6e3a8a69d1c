#pragma once
// A small history of one March for the customer statement: two customers (the first stored
// twice in the customer table), deliveries, a return dated before them, a void note, bills
// outside the month, a line of zeros, a memo with "%" and a line remark with "'", and receipts
// of which one is void.
#include "base/Db.h"

#include <QDate>
#include <QString>

namespace vorda::test {

inline const QString kStatementCustomer = QStringLiteral("华东五金");
inline const QString kOtherCustomer = QStringLiteral("华东五金二厂");
inline const QDate kMarchFirst(2026, 3, 1);
inline const QDate kMarchLast(2026, 3, 31);

inline void AddStatementLine(Db &db, int id, int entry, int type, const char *billNo,
                             const char *date, const QString &customer, const char *status,
                             const char *name, double qty, double price, const char *memo = "",
                             const char *remark = "")
{
    db.exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,FBillStatus,"
            "fxinghao,fguige,funit,fqty,fprice,famount,fweight,fmemo,fdescription,"
            "FAleadyPayAmount,FLastPayDate) values (?,?,?,?,?,?,?,?,'4寸','个',?,?,?,0,?,?,"
            "'旧值','旧日期')",
            {id, entry, type, QString::fromUtf8(billNo), QString::fromUtf8(date), customer,
             QString::fromUtf8(status), QString::fromUtf8(name), qty, price, qty * price,
             QString::fromUtf8(memo), QString::fromUtf8(remark)});
}

inline void AddStatementHistory(Db &db)
{
    const QString c = kStatementCustomer;
    AddStatementLine(db, 7, 1, 1, "XS-000", "2026-02-28", c, "未打印", "门吸", 5, 10);
    AddStatementLine(db, 1, 1, 1, "XS-001", "2026-03-05", c, "未打印", "不锈钢合页", 10, 3.5,
                     "100%纯铜");
    AddStatementLine(db, 1, 2, 1, "XS-001", "2026-03-05", c, "未打印", "铜门把手", 0, 0,
                     "100%纯铜");
    AddStatementLine(db, 2, 1, 1, "XS-002", "2026-03-10", c, "已打印", "膨胀螺丝", 100, 0.15, "",
                     "O'Brien 定制");
    AddStatementLine(db, 3, 1, 2, "TH-001", "2026-03-02", c, "未打印", "不锈钢合页", -2, 3.5);
    AddStatementLine(db, 4, 1, 1, "XS-003", "2026-03-12", c, "已作废", "不锈钢合页", 40, 3.5);
    AddStatementLine(db, 5, 1, 1, "XS-004", "2026-03-31", kOtherCustomer, "未打印", "拉手", 5, 2);
    AddStatementLine(db, 6, 1, 1, "XS-005", "2026-04-01", c, "未打印", "拉手", 1, 2);
    // A return outside the month that carries the number of a listed delivery note.
    AddStatementLine(db, 8, 1, 2, "XS-002", "2026-04-05", c, "未打印", "膨胀螺丝", -10, 0.15);

    int code = 0;
    for (const char *address : {"上海市嘉定区叶城路88号", "上海市嘉定区叶城路88号"})
        db.exec("insert into picuslink(FParentID,FName,FBianma,faddress,fphone,flinker,FHide,"
                "FIndex) values (0,?,?,?,'021-5555 0101','王经理',0,1)",
                {c, QStringLiteral("KH%1").arg(++code), QString::fromUtf8(address)});

    const auto receipt = [&](int id, const char *date, const char *bill, double amount,
                             const char *status) {
        db.exec("insert into cqsaleshoukuan(FInterID,FEntryID,ftype,fdate,fbillno,fcs,"
                "foutstockno,famount,FBillStatus) values (?,1,1,?,?,?,?,?,?)",
                {id, QString::fromUtf8(date), QStringLiteral("SK-%1").arg(id), c,
                 QString::fromUtf8(bill), amount, QString::fromUtf8(status)});
    };
    receipt(11, "2026-03-20", "XS-001", 20, "未打印");
    receipt(12, "2026-03-25", "XS-001", 5, "已作废");
}

} // namespace vorda::test
