// A window still showing a bill that is gone never saves: not over the bill that took its id
// since (the newest bill deleted from its list, or its kind's bills cleared, then a new one saved
// under the same max + 1 id and often the same number), and not by bringing the deleted bill back
// under its old id and number. Every kind of bill, on both engines: the save is refused, the
// window keeps what was typed, and the database stays as it was.

#include "BillTestSupport.h"

#include "bills/frmorderbill.h"
#include "bills/frmsalebill.h"
#include "bills/frmsalebilltuihuo.h"
#include "db/ClearData.h"
#include "finance/FinanceBillList.h"
#include "finance/frmfinancedoc.h"
#include "salelists/SaleBillList.h"
#include "stock/StockBillList.h"
#include "stock/frminstockbill.h"
#include "stock/frmoutstockbill.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

// One kind of bill as its window and its list handle it.
struct Kind {
    const char *name;
    const char *table;
    const char *key;
    int ftype;              // 0: the table holds one kind only
    const char *clearGroup; // the clear-data button that empties its table
    std::function<std::unique_ptr<QDialog>()> make{};
    // Types a new bill into a window (new), or a change into one showing a stored bill, with
    // the mark as its product name or memo.
    std::function<void(QDialog &, const QString &mark)> type{};
    std::function<bool(QDialog &, const QString &mark)> shows{}; // the window shows the mark
    std::function<void(QDialog &)> save{};
    std::function<void(QDialog &)> edit{}; // a saved bill's window into edit mode
    std::function<QString(QDialog &)> id{};
    std::function<QString(Db &, qint64 id)> deleteFromList{};
};

TfrmBillEditor &editor(QDialog &w)
{
    return static_cast<TfrmBillEditor &>(w);
}

TfrmFinanceDoc &financeDoc(QDialog &w)
{
    return static_cast<TfrmFinanceDoc &>(w);
}

// The bill editors share one window: the kinds differ in their class and their list.
template <class W>
Kind editorKind(const char *name, const char *table, int ftype, const char *clearGroup,
                std::function<QString(Db &, qint64)> deleteFromList)
{
    Kind k{name, table, "FInterID", ftype, clearGroup};
    k.make = [] { return std::make_unique<W>(); };
    k.type = [](QDialog &d, const QString &mark) {
        TfrmBillEditor &w = editor(d);
        if (w.l_InterID == QLatin1String("0"))
            w.setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
        DataGrid &g = *w.advgrid;
        int row = 1;
        while (row <= g.lastDataRow() &&
               !g.cells(FindGridCol(g, QStringLiteral("FXINGHAO")), row).trimmed().isEmpty())
            ++row;
        if (row >= g.rowCount())
            g.addRow();
        for (auto [field, value] : {std::pair{"FXINGHAO", mark},
                                    {"FGUIGE", QStringLiteral("M6")},
                                    {"FQTY", QStringLiteral("2")},
                                    {"FPRICE", QStringLiteral("5")},
                                    {"FAMOUNT", QStringLiteral("10")}})
            g.setCells(FindGridCol(g, QString::fromLatin1(field)), row, value);
    };
    k.shows = [](QDialog &d, const QString &mark) {
        DataGrid &g = *editor(d).advgrid;
        const int c = FindGridCol(g, QStringLiteral("FXINGHAO"));
        for (int r = 1; r <= g.lastDataRow(); ++r)
            if (g.cells(c, r) == mark)
                return true;
        return false;
    };
    k.save = [](QDialog &d) { d.findChild<QToolButton *>(QStringLiteral("spsavebill"))->click(); };
    k.edit = [](QDialog &d) { d.findChild<QToolButton *>(QStringLiteral("speditbill"))->click(); };
    k.id = [](QDialog &d) { return editor(d).l_InterID; };
    k.deleteFromList = std::move(deleteFromList);
    return k;
}

template <class W>
Kind financeKind(const char *name, const char *table, const char *key, int ftype,
                 const char *clearGroup, FinanceListKind list)
{
    Kind k{name, table, key, ftype, clearGroup};
    k.make = [] { return std::make_unique<W>(); };
    k.type = [](QDialog &d, const QString &mark) {
        TfrmFinanceDoc &w = financeDoc(d);
        if (w.edcs)
            w.edcs->setText(QStringLiteral("甲公司"));
        w.edamount->setText(QStringLiteral("100"));
        w.edmemo->setText(mark);
    };
    k.shows = [](QDialog &d, const QString &mark) { return financeDoc(d).edmemo->text() == mark; };
    k.save = [](QDialog &d) { QTest::mouseClick(financeDoc(d).spsavebill, Qt::LeftButton); };
    k.edit = [](QDialog &) {}; // a saved document stays open for editing
    k.id = [](QDialog &d) { return financeDoc(d).l_InterID; };
    k.deleteFromList = [list](Db &db, qint64 id) {
        return DeleteFinanceDoc(db, list, QString::number(id));
    };
    return k;
}

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all = {
        editorKind<TfrmSaleBill>(
            "delivery note", "cqsalebill", 1, "b7",
            [](Db &db, qint64 id) { return DeleteListedBill(db, SaleListKind::Delivery, id); }),
        editorKind<TfrmOrderBill>(
            "order", "cqorderbill", 0, "b7",
            [](Db &db, qint64 id) { return DeleteListedBill(db, SaleListKind::Order, id); }),
        editorKind<TfrmSaleBillTuihuo>(
            "return", "cqsalebill", 2, "b7",
            [](Db &db, qint64 id) { return DeleteListedBill(db, SaleListKind::Return, id); }),
        editorKind<TfrmInStockBill>(
            "goods in", "cqstockbill", 1, "b10",
            [](Db &db, qint64 id) { return DeleteStockListBill(db, StockListKind::In, id); }),
        editorKind<TfrmOutStockBill>(
            "goods out", "cqstockbill", 2, "b10",
            [](Db &db, qint64 id) { return DeleteStockListBill(db, StockListKind::Out, id); }),
        financeKind<TfrmSaleShoukuan>("receipt", "cqsaleshoukuan", "FInterID", 1, "b8",
                                      FinanceListKind::Receipt),
        financeKind<TfrmShouRuDan>("income voucher", "piperfinance", "FItemID", 1, "b11",
                                   FinanceListKind::Income),
        financeKind<TfrmZhiChuDan>("expense voucher", "piperfinance", "FItemID", 2, "b11",
                                   FinanceListKind::Expense),
    };
    return all;
}

class StaleWindowTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        for (auto [field, value] :
             {std::pair{&TSysParas::savepanduan, "1"}, std::pair{&TSysParas::savehint, "0"},
              std::pair{&TSysParas::AutoNewBill, "0"}, std::pair{&TSysParas::SSHAUTO, "0"},
              std::pair{&TSysParas::AUTOHINTSKOUKUAN, "0"},
              std::pair{&TSysParas::AUTOSAVEMODEL, "0"}, std::pair{&TSysParas::AUTOSAVECSINFO, "0"},
              std::pair{&TSysParas::CON_LOWESTPRICE, "0"}})
            setParameter(field, QString::fromUtf8(value));
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        // The stock bills' warehouse, which their windows offer first.
        db->exec("insert into cqstock(FItemID,FName,FType) values(1,'成品仓','产品类型')");
    }

    std::unique_ptr<QDialog> open(const Kind &k, const QString &id = QStringLiteral("0"))
    {
        std::unique_ptr<QDialog> w = k.make();
        if (auto *e = dynamic_cast<TfrmBillEditor *>(w.get()))
            e->l_InterID = id;
        else
            financeDoc(*w).l_InterID = id;
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }

    // A new bill typed and saved in a window of its own, as another workstation does.
    QString saveNew(const Kind &k, const QString &mark)
    {
        auto w = open(k);
        k.type(*w, mark);
        k.save(*w);
        EXPECT_EQ(messages->texts(), QStringList{}) << k.name;
        return k.id(*w);
    }

    // The kind's rows, every column but the time the database stamps on its own.
    QStringList rows(const Kind &k)
    {
        const QString sql = QStringLiteral("select * from ") + QLatin1String(k.table) +
                            QStringLiteral(" order by ") + QLatin1String(k.key);
        QStringList out;
        Query q = db->query(sql);
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i)
                fields << q.text(i);
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
    int count(const Kind &k, const QString &id)
    {
        return db
            ->scalar(QStringLiteral("select count(*) from ") + QLatin1String(k.table) +
                         QStringLiteral(" where ") + QLatin1String(k.key) + QStringLiteral("=?"),
                     {id.toLongLong()})
            .toInt();
    }
};

TEST_F(StaleWindowTest, AWindowOfABillGoneElsewhereNeverSaves)
{
    enum class Elsewhere { DeletedAndReplaced, ClearedAndReplaced, DeletedOnly };
    const std::pair<Elsewhere, const char *> cases[] = {
        {Elsewhere::DeletedAndReplaced, "deleted from its list, a new bill saved"},
        {Elsewhere::ClearedAndReplaced, "its bills cleared, a new bill saved"},
        {Elsewhere::DeletedOnly, "deleted from its list"}};
    for (const Kind &k : kinds()) {
        for (const auto &[elsewhere, what] : cases) {
            SCOPED_TRACE(std::string(k.name) + ": " + what);
            ClearData(*db, *FindClearDataGroup(QString::fromLatin1(k.clearGroup)));
            messages->clear();

            // The window saves a bill, the newest of its kind, and goes on editing it.
            auto holder = open(k);
            k.type(*holder, QStringLiteral("旧单"));
            k.save(*holder);
            ASSERT_EQ(messages->texts(), QStringList{});
            const QString id = k.id(*holder);
            ASSERT_NE(id, QStringLiteral("0"));
            k.edit(*holder);
            k.type(*holder, QStringLiteral("窗口里补录"));

            // Meanwhile, elsewhere.
            if (elsewhere == Elsewhere::ClearedAndReplaced) {
                ClearData(*db, *FindClearDataGroup(QString::fromLatin1(k.clearGroup)));
            } else {
                ASSERT_EQ(k.deleteFromList(*db, id.toLongLong()), QString());
            }
            if (elsewhere != Elsewhere::DeletedOnly) {
                ASSERT_EQ(saveNew(k, QStringLiteral("新单")), id) << "the new bill takes the id";
            }
            const QStringList stored = rows(k);

            k.save(*holder);
            ASSERT_EQ(messages->texts().size(), 1);
            EXPECT_TRUE(messages->texts().front().startsWith(QStringLiteral("本单打开后已在别处")))
                << messages->texts().front().toStdString();
            EXPECT_TRUE(k.shows(*holder, QStringLiteral("窗口里补录")));
            EXPECT_EQ(k.id(*holder), id);
            EXPECT_EQ(rows(k), stored);
            if (elsewhere == Elsewhere::DeletedOnly) {
                EXPECT_EQ(count(k, id), 0) << "the deleted bill does not come back";
            }
        }
    }
}

// The window that saved a bill saves it again as often as the user likes; a window that loaded
// the stored bill does too.
TEST_F(StaleWindowTest, TheWindowThatHoldsTheStoredBillSavesItAgain)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        messages->clear();
        auto w = open(k);
        k.type(*w, QStringLiteral("第一次"));
        k.save(*w);
        const QString id = k.id(*w);
        for (const char *mark : {"第二次", "第三次"}) {
            k.edit(*w);
            k.type(*w, QString::fromUtf8(mark));
            k.save(*w);
        }
        auto reopened = open(k, id);
        k.edit(*reopened);
        k.type(*reopened, QStringLiteral("重新打开后"));
        k.save(*reopened);
        EXPECT_EQ(messages->texts(), QStringList{});
        EXPECT_EQ(k.id(*reopened), id);
        EXPECT_GT(count(k, id), 0);
    }
}

} // namespace
