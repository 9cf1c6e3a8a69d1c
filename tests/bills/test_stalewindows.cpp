// A window still showing a bill that is gone never saves: not over another bill stored under its
// id since (the newest bill deleted from its list, or its kind's bills cleared, and another bill
// under the same id, as a database that gave ids again holds it), and not by bringing the
// deleted bill back under its old id and number. Every kind of bill, on both engines: the save is
// refused, the window keeps what was typed, and the database stays as it was.
//
// Nor does a window, a list, a batch window or a pick dialog act on a bill stored otherwise since
// it was read (deleted, another bill under its id, or saved again elsewhere): its status
// commands, delete, receipt, print and print stamp, labels, imports and the saves that take the
// imported lines over are refused with a message that says what was not done, and change
// nothing; a bill still as read is acted on. A list that refused such a bill shows what is
// stored, says so, and leaves no other bill current for its next command.

#include "BillTestSupport.h"
#include "ImportOrderSupport.h"

#include "base/Ini.h"
#include "base/OutQty.h"
#include "bills/frmimportorder.h"
#include "bills/frmorderbill.h"
#include "bills/frmsalebill.h"
#include "bills/frmsalebilltuihuo.h"
#include "db/ClearData.h"
#include "db/Upgrade.h"
#include "finance/FinanceBillList.h"
#include "finance/frmfinancebillmanagement.h"
#include "finance/frmfinancedoc.h"
#include "printing/ReportTemplate.h"
#include "printing/frmbillprintselect.h"
#include "printing/ui_Report.h"
#include "salelists/SaleBillList.h"
#include "salelists/frmsalebatch.h"
#include "salelists/frmsalebillmanagement.h"
#include "stock/StockBillList.h"
#include "stock/frmckcpbillmanagement.h"
#include "stock/frmimportsale.h"
#include "stock/frminstockbill.h"
#include "stock/frmoutstockbill.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

// The list window of a kind.
enum class ListOf { Sales, Stock, Finance };

// One kind of bill as its window and its list handle it.
struct Kind {
    const char *name;
    const char *table;
    const char *key;
    int ftype;              // 0: the table holds one kind only
    const char *clearGroup; // the clear-data button that empties its table
    ListOf listOf = ListOf::Sales;
    int listIndex = 0;     // its item in the list's kind selector
    int printKind = 0;     // the print dialog's bill kind
    bool delivery = false; // the delivery note: signed back, printed and batched from its list
    QString TBillParas::*caption = nullptr; // its window's caption, the module of its log entries
    std::function<std::unique_ptr<QDialog>()> make{};
    // Types a new bill into a window (new), or a change into one showing a stored bill, with
    // the mark as its product name or memo.
    std::function<void(QDialog &, const QString &mark)> type{};
    std::function<bool(QDialog &, const QString &mark)> shows{}; // the window shows the mark
    std::function<void(QDialog &)> save{};
    std::function<void(QDialog &)> edit{}; // a saved bill's window into edit mode
    std::function<QString(QDialog &)> id{};
    // The list's delete of the bill as a list shows it.
    std::function<QString(Db &, const ShownBill &)> deleteFromList{};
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
                std::function<QString(Db &, const ShownBill &)> deleteFromList)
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
    k.deleteFromList = [list](Db &db, const ShownBill &listed) {
        return DeleteFinanceDoc(db, list, listed);
    };
    return k;
}

Kind listed(Kind k, ListOf listOf, int listIndex, int printKind, QString TBillParas::*caption)
{
    k.listOf = listOf;
    k.listIndex = listIndex;
    k.printKind = printKind;
    k.delivery = printKind == 103;
    k.caption = caption;
    return k;
}

const std::vector<Kind> &kinds()
{
    const auto sale = [](SaleListKind kind) {
        return
            [kind](Db &db, const ShownBill &listed) { return DeleteListedBill(db, kind, listed); };
    };
    const auto stock = [](StockListKind kind) {
        return [kind](Db &db, const ShownBill &listed) {
            return DeleteStockListBill(db, kind, listed);
        };
    };
    static const std::vector<Kind> all = {
        listed(editorKind<TfrmSaleBill>("delivery note", "cqsalebill", 1, "b7",
                                        sale(SaleListKind::Delivery)),
               ListOf::Sales, 0, 103, &TBillParas::BillName_ss),
        listed(
            editorKind<TfrmOrderBill>("order", "cqorderbill", 0, "b7", sale(SaleListKind::Order)),
            ListOf::Sales, 2, 102, &TBillParas::BillName_sd),
        listed(editorKind<TfrmSaleBillTuihuo>("return", "cqsalebill", 2, "b7",
                                              sale(SaleListKind::Return)),
               ListOf::Sales, 1, 105, &TBillParas::BillName_st),
        listed(editorKind<TfrmInStockBill>("goods in", "cqstockbill", 1, "b10",
                                           stock(StockListKind::In)),
               ListOf::Stock, 0, 1, &TBillParas::BillName_pi),
        listed(editorKind<TfrmOutStockBill>("goods out", "cqstockbill", 2, "b10",
                                            stock(StockListKind::Out)),
               ListOf::Stock, 1, 2, &TBillParas::BillName_po),
        listed(financeKind<TfrmSaleShoukuan>("receipt", "cqsaleshoukuan", "FInterID", 1, "b8",
                                             FinanceListKind::Receipt),
               ListOf::Finance, 2, 104, &TBillParas::BillName_sk),
        listed(financeKind<TfrmShouRuDan>("income voucher", "piperfinance", "FItemID", 1, "b11",
                                          FinanceListKind::Income),
               ListOf::Finance, 0, 150, &TBillParas::BillName_fs),
        listed(financeKind<TfrmZhiChuDan>("expense voucher", "piperfinance", "FItemID", 2, "b11",
                                          FinanceListKind::Expense),
               ListOf::Finance, 1, 151, &TBillParas::BillName_fz),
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
    QStringList rows(const Kind &k) { return rows(k.table, k.key); }
    QStringList rows(const char *table, const char *key)
    {
        const QString sql = QStringLiteral("select * from ") + QLatin1String(table) +
                            QStringLiteral(" order by ") + QLatin1String(key);
        QStringList out;
        Query q = db->query(sql);
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i)
                fields << q.text(i);
            out << fields.join(QLatin1Char('|'));
        }
        // The lines of a bill in one order, whatever order the engine gives them in.
        out.sort();
        return out;
    }
    // The bill `id` of the kind as stored now.
    ShownBill storedAs(const Kind &k, const QString &id, ShownIn in = ShownIn::List)
    {
        return StoredAsShown(*db, k.table, id.toLongLong(), k.ftype, in, k.key);
    }
    // Deleted from its list by another workstation that has just listed it.
    void deleteElsewhere(const Kind &k, const QString &id)
    {
        ASSERT_EQ(k.deleteFromList(*db, storedAs(k, id)), QString());
    }
    // Another bill saved and stored under `id`, as a database that gave a deleted bill's id
    // again holds it: the bill's rows and what its save made along (its stock bill, the stock
    // lines naming its lines) moved to the id.
    void putAnotherUnder(const Kind &k, const QString &id, const QString &mark)
    {
        const QString other = saveNew(k, mark);
        ASSERT_NE(other, QStringLiteral("0"));
        if (other == id)
            return;
        const QString where = QStringLiteral(" where ") + QLatin1String(k.key) +
                              QStringLiteral("=?") +
                              (k.ftype ? QStringLiteral(" and ftype=?") : QString());
        Params params{id.toLongLong(), other.toLongLong()};
        if (k.ftype)
            params << k.ftype;
        db->exec(QStringLiteral("update ") + QLatin1String(k.table) + QStringLiteral(" set ") +
                     QLatin1String(k.key) + QStringLiteral("=?") + where,
                 params);
        if (QLatin1String(k.table) == QLatin1String("cqsalebill"))
            for (const char *link : {"fautoid", "FSaleInterID"})
                db->exec(QStringLiteral("update cqstockbill set %1=? where %1=?")
                             .arg(QLatin1String(link)),
                         {id.toLongLong(), other.toLongLong()});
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
                deleteElsewhere(k, id);
            }
            if (elsewhere != Elsewhere::DeletedOnly)
                putAnotherUnder(k, id, QStringLiteral("新单"));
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

// --- what a window, a list, a batch or a pick dialog does with a bill it read ----------------

// What happened to the bill since the window, the list or the dialog read it.
enum class Since { Nothing, Deleted, DeletedAndReplaced, ChangedElsewhere };

// Which kinds a path is there for.
enum class Offered { Every, Delivery, Order };

// One way from a bill on screen to a write, a print or a stamp.
struct Path {
    const char *name;
    Offered offered;
    const char *before; // the bill's status when it is read, and when the path acts
    // The refusals of a bill gone and of a bill stored otherwise; %1 is its number as read.
    const char *gone;
    const char *changed;
    // Reads the bill `id`, lets `elsewhere` happen, acts.
    using Run = std::function<void(const Kind &, const QString &id,
                                   const std::function<void()> &elsewhere)>;
    Run run;
    // Whether the bill still as read was acted on; null where nothing shows it (a preview).
    std::function<bool(const Kind &, const QString &id)> acted;
    bool linesView = false; // the list shows lines, whatever the case
    // A print's one operation-log entry ("module|action|memo") when the bill still as read was
    // printed; a refused print writes none. Null for the paths that are no print.
    std::function<QString(const Kind &, const QString &number)> logged{};
};

bool offers(const Path &p, const Kind &k)
{
    switch (p.offered) {
    case Offered::Every:
        return true;
    case Offered::Delivery:
        return k.delivery;
    case Offered::Order:
        return k.printKind == 102;
    }
    return false;
}

class StaleCommandTest : public StaleWindowTest {
protected:
    void SetUp() override
    {
        StaleWindowTest::SetUp();
        output = std::make_unique<ReportOutput::Script>(out.path());
        WriteIniString("PRINT", "SHOWDIALOG", "0");
        // A plain template for every kind: nothing of the bill is needed to tell a print.
        ReportTemplate t;
        t.pageHeader.height = 12;
        ReportItem text;
        text.type = ReportItemType::Text;
        text.text = QStringLiteral("衡舟");
        text.width = 40;
        text.height = 6;
        t.pageHeader.items.push_back(text);
        db->exec("delete from cq_doc_template");
        for (const Kind &k : kinds())
            if (!db->scalar("select count(*) from cq_doc_template where FGongneng=?", {k.printKind})
                     .toInt())
                db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,"
                         "FContent) values(?,?,'',0,?)",
                         {QStringLiteral("模板%1").arg(k.printKind), k.printKind,
                          WriteReportTemplate(t)});
        // The print dialog prints with its first template, a preview prints, a pick dialog
        // does what the case asks.
        dialogs->setHandler([this](QDialog &d) {
            if (auto *print = qobject_cast<Tfrmbillprintselect *>(&d)) {
                print->btnyes->click();
            } else if (auto *pick = qobject_cast<TfrmPickLines *>(&d)) {
                if (picking)
                    picking(*pick);
            } else if (auto *preview = d.findChild<QAbstractButton *>("btnPrint")) {
                preview->click();
                d.reject();
            }
        });
    }
    void TearDown() override
    {
        output.reset();
        StaleWindowTest::TearDown();
    }

    QString where(const Kind &k) const
    {
        return QStringLiteral(" where ") + QLatin1String(k.key) + QStringLiteral("=?") +
               (k.ftype ? QStringLiteral(" and ftype=?") : QString());
    }
    Params keys(const Kind &k, const QString &id) const
    {
        Params p{id.toLongLong()};
        if (k.ftype)
            p << k.ftype;
        return p;
    }
    void setStatus(const Kind &k, const QString &id, const char *status)
    {
        db->exec(QStringLiteral("update ") + QLatin1String(k.table) +
                     QStringLiteral(" set FBillStatus=?") + where(k),
                 Params{QString::fromUtf8(status)} + keys(k, id));
    }
    QString stored(const Kind &k, const QString &id, const char *column)
    {
        return db
            ->scalar(QStringLiteral("select max(") + QLatin1String(column) +
                         QStringLiteral(") from ") + QLatin1String(k.table) + where(k),
                     keys(k, id))
            .toString();
    }
    QString status(const Kind &k, const QString &id) { return stored(k, id, "FBillStatus"); }

    // Every bill table as stored: the bills, their stock bills, the order quantities, the
    // receipts and the vouchers.
    QStringList everything()
    {
        QStringList all;
        for (auto [table, key] : {std::pair{"cqsalebill", "FInterID"},
                                  {"cqorderbill", "FInterID"},
                                  {"cqstockbill", "FInterID"},
                                  {"cqsaleshoukuan", "FInterID"},
                                  {"piperfinance", "FItemID"}})
            all << rows(table, key);
        return all;
    }

    // The list of the kind over today, read whole, its current row on the bill `id`.
    std::unique_ptr<BillListWindow> openList(const Kind &k, const QString &id)
    {
        std::unique_ptr<BillListWindow> w;
        switch (k.listOf) {
        case ListOf::Sales:
            w = std::make_unique<Tfrmsalebillmanagement>();
            break;
        case ListOf::Stock:
            w = std::make_unique<Tfrmckcpbillmanagement>();
            break;
        case ListOf::Finance:
            w = std::make_unique<Tfrmfinancebillmanagement>();
            break;
        }
        w->show();
        w->edtype->setCurrentIndex(k.listIndex);
        w->dtpfrom->setDate(QDate::currentDate().addDays(-1));
        w->dtpto->setDate(QDate::currentDate().addDays(1));
        w->sbsearch->click();
        const std::vector<int> shown = listRows(*w, k, id);
        if (shown.empty())
            ADD_FAILURE() << "the list does not show bill " << id.toStdString();
        else
            w->advgrid->setCurrentCell(1, shown.front());
        return w;
    }
    // The rows of the list that show the bill `id`.
    static std::vector<int> listRows(BillListWindow &w, const Kind &k, const QString &id)
    {
        DataGrid &g = *w.advgrid;
        g.completeRows();
        const int keyCol = FindGridCol(g, QLatin1String(k.key));
        std::vector<int> out;
        for (int r = 1; r <= g.lastDataRow(); ++r)
            if ((keyCol > 0 && g.cells(keyCol, r).trimmed() == id) ||
                g.rowKey(r) == id.toLongLong())
                out.push_back(r);
        return out;
    }
    // The bill of the list's current row, "" when no row is current.
    static QString currentBill(BillListWindow &w, const Kind &k)
    {
        DataGrid &g = *w.advgrid;
        const int r = g.row();
        if (r < 1 || r > g.lastDataRow())
            return QString();
        const int keyCol = FindGridCol(g, QLatin1String(k.key));
        if (keyCol > 0)
            return g.cells(keyCol, r).trimmed();
        return g.rowKey(r) > 0 ? QString::number(g.rowKey(r)) : QString();
    }
    // After its command refused a bill stored otherwise than `listed`, the list shows the bill
    // `id` as stored now: no row when it is gone, never the status of another bill under the
    // number of the one that was listed; and no row is current, the row where the bill was
    // may list another one now. (Of the bill it changed, the finance list keeps the old status
    // until the next search.)
    void expectListShowsStored(BillListWindow &w, const Kind &k, const QString &id,
                               const ShownBill &listed)
    {
        const ShownBill now = storedAs(k, id);
        if (now.stamp == listed.stamp && now.billNo == listed.billNo && count(k, id) > 0)
            return;
        EXPECT_EQ(currentBill(w, k), QString());
        DataGrid &g = *w.advgrid;
        const std::vector<int> shown = listRows(w, k, id);
        const bool gone = count(k, id) == 0;
        EXPECT_EQ(shown.empty(), gone) << "rows shown of bill " << id.toStdString();
        for (int r : shown)
            for (const char *column : {"fbillno", "FBillStatus"}) {
                // A later line of a bill leaves its header cells empty.
                const int c = FindGridCol(g, QLatin1String(column));
                if (c > 0 && !g.cells(c, r).isEmpty()) {
                    EXPECT_EQ(g.cells(c, r).trimmed(), stored(k, id, column).trimmed())
                        << column << " of row " << r;
                }
            }
    }

    // The delivery-note batch window, its row of the bill `id` ticked.
    std::unique_ptr<SaleBatchWindow> openBatch(int type, const QString &id)
    {
        std::unique_ptr<SaleBatchWindow> w;
        if (type == 3) {
            w = std::make_unique<TfrmSaleBatchUpdateStatus>();
        } else {
            auto batch = std::make_unique<TfrmSaleBatch>();
            batch->l_TYPE = type;
            w = std::move(batch);
        }
        w->show();
        DataGrid &g = *w->advgrid;
        g.completeRows();
        bool ticked = false;
        for (int r = 1; r <= g.lastDataRow(); ++r)
            if (g.cells(SaleBatchWindow::ColId, r).trimmed() == id) {
                g.setChecked(SaleBatchWindow::ColTick, r, true);
                ticked = true;
            }
        EXPECT_TRUE(ticked) << "the batch does not list bill " << id.toStdString();
        return w;
    }

    static void trigger(QWidget &w, const char *control)
    {
        const QString name = QString::fromLatin1(control);
        if (auto *a = w.findChild<QAction *>(name))
            a->trigger();
        else if (auto *b = w.findChild<QAbstractButton *>(name))
            b->click();
        else
            ADD_FAILURE() << "no control " << control;
    }

    // Paths that read the bill in its window, in its list, in a batch window.
    Path::Run fromWindow(const char *control)
    {
        return [this, control](const Kind &k, const QString &id, const auto &elsewhere) {
            auto w = open(k, id);
            elsewhere();
            trigger(*w, control);
        };
    }
    Path::Run fromList(const char *control)
    {
        return [this, control](const Kind &k, const QString &id, const auto &elsewhere) {
            auto w = openList(k, id);
            const ShownBill listed = storedAs(k, id);
            elsewhere();
            trigger(*w, control);
            expectListShowsStored(*w, k, id, listed);
        };
    }
    Path::Run fromBatch(int type, const std::function<void(SaleBatchWindow &)> &act)
    {
        return [this, type, act](const Kind &, const QString &id, const auto &elsewhere) {
            auto w = openBatch(type, id);
            elsewhere();
            act(*w);
        };
    }
    std::function<bool(const Kind &, const QString &)> sets(const char *after)
    {
        return [this, after](const Kind &k, const QString &id) {
            return status(k, id) == QString::fromUtf8(after);
        };
    }
    std::function<bool(const Kind &, const QString &)> prints()
    {
        return [this](const Kind &, const QString &) { return output->jobs().size() > printed; };
    }
    // The entry of a print logged under the kind's caption, with the bill's number as its memo
    // unless another is named.
    static std::function<QString(const Kind &, const QString &)> entryOf(const char *action,
                                                                         const char *memo = nullptr)
    {
        return [=](const Kind &k, const QString &number) {
            return QStringList{BillParas.*k.caption, QString::fromUtf8(action),
                               memo ? QString::fromUtf8(memo) : number}
                .join('|');
        };
    }
    static std::function<QString(const Kind &, const QString &)>
    entry(const char *module, const char *action, const char *memo)
    {
        return [=](const Kind &, const QString &) {
            return QStringList{QString::fromUtf8(module), QString::fromUtf8(action),
                               QString::fromUtf8(memo)}
                .join('|');
        };
    }
    // The log entries written since the first `from`, as "module|action|memo", but for the
    // searches a window runs again to show what is stored now.
    QStringList logEntries(int from = 0)
    {
        QStringList out;
        Query q = db->query("select FModule,FFunction,FMemo from piOperation order by FItemID");
        for (int i = 0; q.next(); ++i)
            if (i >= from && q.text(1) != QStringLiteral("查询"))
                out << QStringList{q.text(0), q.text(1), q.text(2)}.join('|');
        return out;
    }

    // 引入 in the window `w`: line 1 of the bill `id` picked in its pick dialog (which lists
    // this month's open lines as it opens), `elsewhere` happening after the listing.
    void importLines(QDialog &w, const QString &id, const std::function<void()> &elsewhere)
    {
        picking = [&](TfrmPickLines &d) {
            elsewhere();
            TickAndImport(d, {id + QStringLiteral(":1")});
        };
        trigger(w, "spImport");
        picking = {};
    }
    // The import into a new bill of the window W: the bill its line 1 quotes (`linkField`).
    template <class W> Path::Run importsInto(const char *linkField)
    {
        return [this, linkField](const Kind &, const QString &id, const auto &elsewhere) {
            W w;
            w.show();
            importLines(w, id, elsewhere);
            imported = lineLink(w, linkField);
        };
    }
    // The save of a new bill of the window W with imported lines.
    template <class W> Path::Run savesImportedInto()
    {
        return [this](const Kind &, const QString &id, const auto &elsewhere) {
            W w;
            w.show();
            importLines(w, id, [] {});
            elsewhere();
            trigger(w, "spsavebill");
        };
    }
    // The quote of line 1 of the bill in the window.
    static QString lineLink(TfrmBillEditor &w, const char *field)
    {
        const int c = FindGridCol(*w.advgrid, QLatin1String(field));
        return c > 0 ? w.advgrid->cells(c, 1).trimmed() : QString();
    }

    // The delivery notes whose lines quote the order `id`.
    int quotingNotes(const QString &id)
    {
        return db
            ->scalar("select count(distinct FInterID) from cqsalebill where FQuoteInterID=?",
                     {id.toLongLong()})
            .toInt();
    }

    // Another bill of the kind under `id`, with what a sales bill's save makes along: its stock
    // bill (the goods out of a delivery note, the goods in of a return) and the quantities it
    // takes of an order it quotes. A path that reached it would delete, void or book them.
    void putAnotherWithFollowUpsUnder(const Kind &k, const QString &id)
    {
        const bool sales = QLatin1String(k.table) == QLatin1String("cqsalebill");
        SysParas.SSHAUTO = SysParas.STHAUTO = QLatin1String(sales ? "1" : "0");
        putAnotherUnder(k, id, QStringLiteral("新单"));
        SysParas.SSHAUTO = SysParas.STHAUTO = QStringLiteral("0");
        if (!sales)
            return;
        InsertOrder(*db, 9000, QStringLiteral("甲公司"),
                    QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                    {{QStringLiteral("螺丝"), 10}});
        db->exec("update cqsalebill set FQuoteInterID=9000, FQuoteEntryID=1 where FInterID=?",
                 {id.toLongLong()});
        UpdateOrderOutQty(*db, {9000});
    }

    std::vector<Path> paths();

    QTemporaryDir out;
    std::unique_ptr<ReportOutput::Script> output;
    std::function<void(TfrmPickLines &)> picking;
    size_t printed = 0; // print jobs before the path acted
    QString imported;   // the bill the lines a path imported quote
};

std::vector<Path> StaleCommandTest::paths()
{
    // A bill picked in a dialog, and one the lines of the window's bill were taken over from.
    const char *const kPickGone = "所选单据【%1】已在别处被删除，不能引入。";
    const char *const kPickChanged = "所选单据【%1】已在别处被修改，不能引入。请重新选择后再操作。";
    const char *const kQuotedGone =
        "本单引用的单据【%1】已在别处被删除，不能保存。录入的内容仍保留在窗口中。";
    const char *const kQuotedChanged =
        "本单引用的单据【%1】已在别处被修改，不能保存。录入的内容仍保留在窗口中。";
    return {
        // Status commands, prints and print stamps.
        {"void from its window", Offered::Every, "未打印", "本单已在别处被删除，不能作废。",
         "本单已在别处被修改，不能作废。请重新打开本单后再操作。", fromWindow("nzuofei"),
         sets("已作废")},
        {"re-open from its window", Offered::Every, "已打印", "本单已在别处被删除，不能反审。",
         "本单已在别处被修改，不能反审。请重新打开本单后再操作。", fromWindow("nfanshen"),
         sets("未打印")},
        {"sign back from its window", Offered::Delivery, "已打印", "本单已在别处被删除，不能签回。",
         "本单已在别处被修改，不能签回。请重新打开本单后再操作。", fromWindow("sbqianhui"),
         sets("已签回")},
        {"print from its window", Offered::Every, "未打印", "本单已在别处被删除，不能打印。",
         "本单已在别处被修改，不能打印。请重新打开本单后再操作。", fromWindow("sbprintbill"),
         sets("已打印"), false, entryOf("打印")},
        {"preview from its window", Offered::Every, "未打印", "本单已在别处被删除，不能打印。",
         "本单已在别处被修改，不能打印。请重新打开本单后再操作。",
         [this](const Kind &k, const QString &id, const auto &elsewhere) {
             auto w = open(k, id);
             elsewhere();
             output->answerPrintDialog(true); // the preview's print
             trigger(*w, "sppreviewbill");
         },
         sets("已打印"), false, entryOf("打印")},
        {"mark paid from its window", Offered::Delivery, "未打印",
         "本单已在别处被删除，不能设置为已收款。",
         "本单已在别处被修改，不能设置为已收款。请重新打开本单后再操作。", fromWindow("nshoukuan"),
         sets("已收款")},
        {"void from the list", Offered::Every, "未打印", "本单已在别处被删除，不能作废。",
         "本单已在别处被修改，不能作废。请重新查询后再操作。", fromList("nzuofei"), sets("已作废")},
        {"re-open from the list", Offered::Every, "已打印", "本单已在别处被删除，不能反审。",
         "本单已在别处被修改，不能反审。请重新查询后再操作。", fromList("nfanshen"),
         sets("未打印")},
        {"sign back from the list", Offered::Delivery, "已打印", "本单已在别处被删除，不能签回。",
         "本单已在别处被修改，不能签回。请重新查询后再操作。", fromList("nqianhui"),
         sets("已签回")},
        {"mark paid from the list", Offered::Delivery, "未打印",
         "本单已在别处被删除，不能设置为已收款。",
         "本单已在别处被修改，不能设置为已收款。请重新查询后再操作。", fromList("nshoukuan"),
         sets("已收款")},
        // The list previews; the preview prints.
        {"print from the list", Offered::Delivery, "未打印", "本单已在别处被删除，不能打印。",
         "本单已在别处被修改，不能打印。请重新查询后再操作。",
         [this](const Kind &k, const QString &id, const auto &elsewhere) {
             fromList("nprint")(k, id, [&] {
                 elsewhere();
                 output->answerPrintDialog(true); // the preview's print
             });
         },
         sets("已打印"), false, entryOf("打印")},
        {"sign back in a batch", Offered::Delivery, "已打印", "本单已在别处被删除，不能签回。",
         "本单已在别处被修改，不能签回。请重新查询后再操作。",
         fromBatch(
             2,
             [](SaleBatchWindow &w) { static_cast<TfrmSaleBatch &>(w).sbbatchqianhui->click(); }),
         sets("已签回")},
        {"print in a batch", Offered::Delivery, "未打印", "本单已在别处被删除，不能打印。",
         "本单已在别处被修改，不能打印。请重新查询后再操作。",
         fromBatch(
             1, [](SaleBatchWindow &w) { static_cast<TfrmSaleBatch &>(w).sbbatchprint->click(); }),
         sets("已打印"), false, entry("批量打印 - 送货单", "打印", "批量打印")},
        {"print in a batch with the template set for it", Offered::Delivery, "未打印",
         "本单已在别处被删除，不能打印。", "本单已在别处被修改，不能打印。请重新查询后再操作。",
         fromBatch(1,
                   [](SaleBatchWindow &w) {
                       SysParas.ONLYMODULE = QStringLiteral("模板103");
                       static_cast<TfrmSaleBatch &>(w).sbbatchprint->click();
                       SysParas.ONLYMODULE.clear();
                   }),
         sets("已打印"), false, entry("批量打印 - 送货单", "打印", "批量打印")},
        {"void in the batch status change", Offered::Delivery, "未打印",
         "本单已在别处被删除，不能更改状态。",
         "本单已在别处被修改，不能更改状态。请重新查询后再操作。",
         fromBatch(3,
                   [](SaleBatchWindow &w) {
                       auto &change = static_cast<TfrmSaleBatchUpdateStatus &>(w);
                       change.rb4->setChecked(true);
                       change.sbbatchqianhui->click();
                   }),
         sets("已作废")},

        // 删除 of every list.
        {"delete from the list", Offered::Every, "未打印", "本单已在别处被删除，不能删除。",
         "本单已在别处被修改，不能删除。请重新查询后再操作。", fromList("sbdelete"),
         [this](const Kind &k, const QString &id) { return count(k, id) == 0; }},

        // The delivery note's receipt, typed in its receipt panel.
        {"receipt from the delivery note", Offered::Delivery, "未打印",
         "本单已在别处被删除，不能收款。", "本单已在别处被修改，不能收款。请重新打开本单后再操作。",
         [this](const Kind &k, const QString &id, const auto &elsewhere) {
             auto w = open(k, id);
             k.edit(*w);
             editor(*w).setHeaderText(QStringLiteral("edwei"), QStringLiteral("5"));
             elsewhere();
             trigger(*w, "btnshoukuan");
         },
         [this](const Kind &, const QString &) {
             return db->scalar("select count(*) from cqsaleshoukuan where ftype=1").toInt() == 1;
         }},

        // Labels: of a delivery-note line from its window, of order lines ticked in the list.
        {"labels of a line from the delivery note", Offered::Delivery, "未打印",
         "本单已在别处被删除，不能打印标签。",
         "本单已在别处被修改，不能打印标签。请重新打开本单后再操作。",
         [this](const Kind &k, const QString &id, const auto &elsewhere) {
             auto w = open(k, id);
             editor(*w).advgrid->setCurrentCell(1, 1);
             elsewhere();
             output->answerPrintDialog(true); // the preview's print
             trigger(*w, "nlabelprint");
         },
         prints(), false, entryOf("特殊应用：标签打印")},
        {"labels of order lines ticked in the list", Offered::Order, "未打印",
         "所选单据【%1】已在别处被删除，不能打印标签。",
         "所选单据【%1】已在别处被修改，不能打印标签。请重新选择后再操作。",
         [this](const Kind &k, const QString &id, const auto &elsewhere) {
             auto w = openList(k, id);
             DataGrid &g = *w->advgrid;
             const int check = FindGridCol(g, QStringLiteral("FCHECK"));
             for (int r : listRows(*w, k, id))
                 g.setChecked(check, r, true);
             elsewhere();
             output->answerPrintDialog(true); // the preview's print
             trigger(*w, "nlabelprint");
         },
         prints(), true, entryOf("标签打印", "销售查单功能")},

        // Lines of another bill taken over: picked in a dialog, then saved; and a copy of a
        // delivery note that quotes an order.
        {"order lines imported into a delivery note", Offered::Order, "未打印", kPickGone,
         kPickChanged, importsInto<TfrmSaleBill>("FQuoteInterID"),
         [this](const Kind &, const QString &id) { return imported == id; }},
        {"a delivery note saved with imported order lines", Offered::Order, "未打印", kQuotedGone,
         kQuotedChanged, savesImportedInto<TfrmSaleBill>(),
         [this](const Kind &, const QString &id) { return quotingNotes(id) == 1; }},
        {"a copy of a delivery note that quotes the order", Offered::Order, "未打印", kQuotedGone,
         kQuotedChanged,
         [this](const Kind &, const QString &id, const auto &elsewhere) {
             QString note;
             {
                 TfrmSaleBill w;
                 w.show();
                 importLines(w, id, [] {});
                 trigger(w, "spsavebill");
                 note = w.l_InterID;
             }
             ASSERT_EQ(quotingNotes(id), 1) << messages->texts().join('|').toStdString();
             TfrmSaleBill w;
             w.l_InterID = note;
             w.show();
             elsewhere();
             trigger(w, "ncopy");
             trigger(w, "spsavebill");
         },
         [this](const Kind &, const QString &id) { return quotingNotes(id) == 2; }},
        {"delivery lines imported into a goods-out bill", Offered::Delivery, "未打印", kPickGone,
         kPickChanged, importsInto<TfrmOutStockBill>("FSaleInterID"),
         [this](const Kind &, const QString &id) { return imported == id; }},
        {"a goods-out bill saved with imported delivery lines", Offered::Delivery, "未打印",
         kQuotedGone, kQuotedChanged, savesImportedInto<TfrmOutStockBill>(),
         [this](const Kind &, const QString &id) {
             return db->scalar("select count(*) from cqstockbill where FSaleInterID=?",
                               {id.toLongLong()})
                        .toInt() == 1;
         }},
    };
}

TEST_F(StaleCommandTest, EveryPathFromAShownBillActsOnlyOnTheBillItShows)
{
    const std::pair<Since, const char *> sinces[] = {
        {Since::Nothing, "unchanged"},
        {Since::Deleted, "deleted"},
        {Since::DeletedAndReplaced, "deleted, another bill stored under its id"},
        {Since::ChangedElsewhere, "saved again elsewhere"}};
    for (const Path &path : paths())
        for (const Kind &k : kinds()) {
            if (!offers(path, k))
                continue;
            for (const auto &[since, sinceName] : sinces) {
                if (since == Since::Nothing && !path.acted)
                    continue;
                SCOPED_TRACE(std::string(k.name) + ", " + path.name + ", " + sinceName);
                for (const char *group : {"b7", "b8", "b10", "b11"})
                    ClearData(*db, *FindClearDataGroup(QString::fromLatin1(group)));
                messages.reset();
                messages = std::make_unique<Msg::Script>();
                // Lists by line and by bill.
                SysParas.BILLSHOWSTYLE = since == Since::ChangedElsewhere && !path.linesView
                                             ? QStringLiteral("1")
                                             : QStringLiteral("0");
                const QString id = saveNew(k, QStringLiteral("旧单"));
                ASSERT_NE(id, QStringLiteral("0"));
                const QString number = stored(k, id, "fbillno").trimmed();
                setStatus(k, id, path.before);
                imported.clear();

                // The questions of the path (delete, void, re-open, a receipt beyond what is
                // open, an import over the bill on screen), answered Yes.
                const auto yesToItsQuestions = [&] {
                    for (int i = 0; i < 3; ++i)
                        messages->answer(true);
                };
                QStringList before;
                int logsBefore = 0;
                const auto elsewhere = [&] {
                    messages->clear(); // what the path asked before
                    if (since == Since::Deleted || since == Since::DeletedAndReplaced) {
                        setStatus(k, id, "未打印");
                        deleteElsewhere(k, id);
                    }
                    if (since == Since::DeletedAndReplaced) {
                        putAnotherWithFollowUpsUnder(k, id);
                        setStatus(k, id, path.before);
                    } else if (since == Since::ChangedElsewhere) {
                        auto other = open(k, id);
                        setStatus(k, id, "未打印");
                        k.edit(*other);
                        k.type(*other, QStringLiteral("别处改过"));
                        k.save(*other);
                        setStatus(k, id, path.before);
                    }
                    EXPECT_EQ(messages->texts(), QStringList{});
                    before = everything();
                    logsBefore = db->scalar("select count(*) from piOperation").toInt();
                    printed = output->jobs().size();
                    messages->clear();
                    yesToItsQuestions();
                };
                yesToItsQuestions();
                path.run(k, id, elsewhere);

                const QStringList said = messages->texts();
                const QStringList logged = logEntries(logsBefore);
                if (since == Since::Nothing) {
                    EXPECT_TRUE(path.acted(k, id)) << said.join('|').toStdString();
                    EXPECT_EQ(said.filter(QStringLiteral("已在别处")), QStringList{});
                    if (path.logged) {
                        EXPECT_EQ(logged, QStringList{path.logged(k, number)});
                    }
                    continue;
                }
                QString refusal =
                    QString::fromUtf8(since == Since::Deleted ? path.gone : path.changed);
                refusal.replace(QStringLiteral("%1"), number);
                // A list that searched again says so in place of advising it.
                refusal.remove(QStringLiteral("请重新查询后再操作。"));
                EXPECT_EQ(said.filter(refusal).size(), 1)
                    << refusal.toStdString() << " among " << said.join('|').toStdString();
                EXPECT_EQ(everything(), before);
                EXPECT_EQ(output->jobs().size(), printed) << "nothing printed";
                // A refused print logs nothing at all; the batch sign-back's summary entry,
                // which names no bill, is written however the batch went.
                if (path.logged) {
                    EXPECT_EQ(logged, QStringList{}) << "nothing logged";
                } else {
                    EXPECT_EQ(logged.filter(number), QStringList{}) << "nothing logged of the bill";
                }
                EXPECT_TRUE(imported.isEmpty()) << "nothing imported";
            }
        }
}

// A list whose command met a row stored otherwise since the list read it searches again and
// leaves no row current: the row where the bill was may list another bill now, under the same
// number even, and the next 删除 must not take it for the bill refused, until the user chooses a
// row. The refusal says that the list now shows what is stored. Every list, its delete and its
// void.
TEST_F(StaleCommandTest, AListThatRefusedAStaleRowOffersNoOtherBillToTheNextCommand)
{
    const char *const kSearchedAgain = "列表已重新查询，现显示的是库中当前的单据。";
    enum class Then { Gone, GoneAndNumberGivenAgain, SavedAgain };
    const std::pair<Then, const char *> cases[] = {
        {Then::Gone, "deleted"},
        {Then::GoneAndNumberGivenAgain, "deleted, a new bill saved under its number"},
        {Then::SavedAgain, "saved again elsewhere"}};
    const struct {
        const char *control;
        const char *gone;
        const char *changed;
    } commands[] = {{"sbdelete", "本单已在别处被删除，不能删除。", "本单已在别处被修改，不能删除。"},
                    {"nzuofei", "本单已在别处被删除，不能作废。", "本单已在别处被修改，不能作废。"}};
    SysParas.BILLSHOWSTYLE = QStringLiteral("0");
    const QString yesterday =
        QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    for (const Kind &k : kinds())
        for (const auto &command : commands)
            for (const auto &[then, thenName] : cases) {
                SCOPED_TRACE(std::string(k.name) + ", " + command.control + ", " + thenName);
                ClearData(*db, *FindClearDataGroup(QString::fromLatin1(k.clearGroup)));
                messages->clear();
                // An older bill, listed below the newest one, which the user chooses.
                const QString older = saveNew(k, QStringLiteral("较早的单"));
                db->exec(QStringLiteral("update ") + QLatin1String(k.table) +
                             QStringLiteral(" set fdate=?") + where(k),
                         Params{yesterday} + keys(k, older));
                const QString id = saveNew(k, QStringLiteral("旧单"));
                const QString number = stored(k, id, "fbillno").trimmed();
                auto w = openList(k, id);
                ASSERT_EQ(currentBill(*w, k), id);

                QString numberTaker;
                if (then == Then::SavedAgain) {
                    auto other = open(k, id);
                    k.edit(*other);
                    k.type(*other, QStringLiteral("别处改过"));
                    k.save(*other);
                } else {
                    deleteElsewhere(k, id);
                }
                if (then == Then::GoneAndNumberGivenAgain) {
                    numberTaker = saveNew(k, QStringLiteral("新单"));
                    ASSERT_EQ(stored(k, numberTaker, "fbillno").trimmed(), number);
                }
                ASSERT_EQ(messages->texts(), QStringList{});
                const QStringList before = everything();

                messages->answer(true);
                trigger(*w, command.control);
                const char *refusal = then == Then::SavedAgain ? command.changed : command.gone;
                EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(refusal) +
                                                         QString::fromUtf8(kSearchedAgain)});
                EXPECT_EQ(everything(), before);
                const QString current = currentBill(*w, k);
                EXPECT_TRUE(current.isEmpty() || (then == Then::SavedAgain && current == id))
                    << "row of bill " << current.toStdString() << " current";

                // 删除 once more, answered Yes: a question about the bill refused at most.
                messages->clear();
                QStringList askedAbout;
                messages->onAsked([&](const Msg::Record &) { askedAbout << currentBill(*w, k); });
                messages->answer(true);
                trigger(*w, "sbdelete");
                for (const QString &bill : askedAbout)
                    EXPECT_EQ(bill, id) << "asked about another bill";
                EXPECT_GT(count(k, older), 0);
                if (!numberTaker.isEmpty()) {
                    EXPECT_GT(count(k, numberTaker), 0);
                }

                // A row the user clicks is current again: 删除 asks about its bill.
                const std::vector<int> olderRows = listRows(*w, k, older);
                ASSERT_FALSE(olderRows.empty());
                DataGrid &g = *w->advgrid;
                int shownCol = 1;
                while (shownCol < g.colCount() - 1 && !g.isColumnShown(shownCol))
                    ++shownCol;
                const QModelIndex cell = g.model()->index(olderRows.front() - 1, shownCol - 1);
                g.scrollTo(cell);
                QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(cell).center());
                askedAbout.clear();
                messages->answer(false);
                trigger(*w, "sbdelete");
                messages->onAsked({});
                EXPECT_EQ(askedAbout, QStringList{older});
            }
}

} // namespace

// --- ids ------------------------------------------------------------------------------------

// A deleted bill's id is never given to another bill, whether it was the newest of its kind or
// its kind's bills were cleared, in a new database and in one made before the ids were kept:
// a window or a list still holding it meets a bill that is gone. The bill numbers keep their
// rule: the next number follows the newest bill still stored.
TEST_F(StaleWindowTest, ADeletedBillsIdIsNeverGivenToAnotherBill)
{
    enum class Gone { Deleted, Cleared };
    const struct {
        Gone gone;
        bool earlierDatabase; // the marks of given ids start at the upgrade
        const char *name;
    } cases[] = {{Gone::Deleted, false, "the newest deleted"},
                 {Gone::Cleared, false, "the kind's bills cleared"},
                 {Gone::Deleted, true, "the newest deleted, a database from before"}};
    const auto numberOf = [&](const Kind &k, const QString &id) {
        return db
            ->scalarText(QStringLiteral("select max(fbillno) from ") + QLatin1String(k.table) +
                             QStringLiteral(" where ") + QLatin1String(k.key) +
                             QStringLiteral("=?"),
                         {id.toLongLong()})
            .trimmed();
    };
    for (const auto &c : cases)
        for (const Kind &k : kinds()) {
            SCOPED_TRACE(std::string(k.name) + ": " + c.name);
            ClearData(*db, *FindClearDataGroup(QString::fromLatin1(k.clearGroup)));
            messages->clear();
            saveNew(k, QStringLiteral("甲"));
            const QString newest = saveNew(k, QStringLiteral("乙"));
            const QString newestNo = numberOf(k, newest);
            if (c.earlierDatabase) {
                // As a program from before left it: no marks, nothing to say they were kept.
                db->exec("delete from cq_KeyMark");
                db->exec("delete from cq_ShippedRows where FName in ('bill key marks','key marks') or FName "
                         "like 'upgraded by %'");
                RunStartUpgrade(*db);
            }
            if (c.gone == Gone::Cleared)
                ClearData(*db, *FindClearDataGroup(QString::fromLatin1(k.clearGroup)));
            else
                deleteElsewhere(k, newest);

            const QString next = saveNew(k, QStringLiteral("丙"));
            EXPECT_GT(next.toLongLong(), newest.toLongLong());
            if (c.gone == Gone::Deleted) {
                EXPECT_EQ(numberOf(k, next), newestNo) << "the number follows the stored bills";
            }
            // The same on the next start and after a further save.
            RunStartUpgrade(*db);
            EXPECT_GT(saveNew(k, QStringLiteral("丁")).toLongLong(), next.toLongLong());
        }
}
