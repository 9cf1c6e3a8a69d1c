// The statements of the balance, delivered-quantity and price routines that read the document
// tables are served by the catalogue's indexes on both engines: none reads a growing table
// whole. An index on an expression serves only a statement that spells it the same way, so a
// change on either side shows here rather than as a slow editor on a long history.
#include "base/Balances.h"
#include "base/OutQty.h"
#include "base/ProductPrice.h"
#include "base/SysParas.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::SchemaDbTest;

namespace {

const QStringList kGrowing = {"cqsalebill", "cqsaleshoukuan", "cqstockbill",    "cqorderbill",
                              "cqcgfukuan", "piperfinance",   "cqcustomertotal"};

class RoutineIndexes : public SchemaDbTest {
protected:
    // Lines of the plan of a statement as prepared, whatever values it will be given.
    QStringList plan(const QString &sql)
    {
        QStringList lines;
        const int n = int(sql.count('?'));
        if (db->isSqlite()) {
            Query q = db->query("explain query plan " + sql, Params(n, QVariant()));
            while (q.next())
                lines << q.text("detail");
            return lines;
        }
        QString numbered;
        int i = 0;
        for (QChar c : sql)
            numbered += c == '?' ? QStringLiteral("$%1").arg(++i) : QString(c);
        db->exec("set plan_cache_mode = force_generic_plan");
        db->exec("set enable_seqscan = off");
        db->exec("prepare probe as " + numbered);
        QStringList nulls;
        for (int k = 0; k < n; ++k)
            nulls << "null";
        Query q =
            db->query("explain execute probe" + (n ? "(" + nulls.join(',') + ")" : QString()));
        while (q.next())
            lines << q.text(0);
        db->exec("deallocate probe");
        return lines;
    }
    // A table or an index read from end to end: SQLite says SCAN, PostgreSQL gives a scan node
    // without an index condition.
    bool readsWhole(const QStringList &lines)
    {
        for (int i = 0; i < lines.size(); ++i) {
            const QString l = lines[i].trimmed();
            if (db->isSqlite()) {
                // A select of scalar subqueries reads its one constant row, no table.
                if (l.startsWith("SCAN ") && !l.startsWith("SCAN (") && l != "SCAN CONSTANT ROW")
                    return true;
                continue;
            }
            if (l.contains("Seq Scan"))
                return true;
            if (!l.contains("Index Scan") && !l.contains("Index Only Scan"))
                continue;
            bool conditioned = false;
            for (int j = i + 1; j < lines.size() && !lines[j].contains("->"); ++j)
                conditioned = conditioned || lines[j].contains("Index Cond");
            if (!conditioned)
                return true;
        }
        return false;
    }
};

TEST_F(RoutineIndexes, DocumentTablesAreReadThroughIndexes)
{
    TSysParas saved = SysParas;
    QStringList statements;
    db->setStatementObserver([&](const QString &sql) { statements << sql; });
    for (int mode : {0, 1, 2, 3, 4, 11})
        GetReceivableBalance(*db, "客户", mode, "2024-01-01");
    GetCustomerOpeningBalance(*db, "客户", "2024-01-15");
    GetProductStockBefore(*db, "abc", "1", "2024-01-15");
    GetAccountBalance(*db, "现金", "2024-01-01");
    for (const char *source : {"销售价1", "最近该产品售价", "最近该客户售价"}) {
        SysParas.PriceSource = QString::fromUtf8(source);
        GetProductPrice(*db, "abc", "1", "客户");
    }
    GetLastSalePrice(*db, "abc", "1");
    QuotedOrderIds(*db, 1);
    UpdateOrderOutQty(*db, {1});
    LinkedSaleBillIds(*db, 1);
    UpdateSaleBillOutQty(*db, {1});
    db->setStatementObserver(nullptr);
    SysParas = saved;

    int checked = 0;
    for (const QString &sql : statements) {
        bool growing = false;
        for (const QString &t : kGrowing)
            growing = growing || sql.contains(" " + t + " ", Qt::CaseInsensitive);
        if (!growing || sql.startsWith("BEGIN") || sql == "COMMIT")
            continue;
        ++checked;
        const QStringList lines = plan(sql);
        EXPECT_FALSE(readsWhole(lines)) << sql.toStdString() << "\n"
                                        << lines.join("\n").toStdString();
    }
    EXPECT_GE(checked, 20);
}

} // namespace
