// A window still showing a bill that is gone never saves: not over the bill that took its id
// since (the newest bill deleted from its list, or its kind's bills cleared, then a new one saved
// under the same max + 1 id and often the same number), and not by bringing the deleted bill back
// under its old id and number. Every kind of bill, on both engines: the save is refused, the
// window keeps what was typed, and the database stays as it was.
//
// Nor does a window, a list or a batch window act on a bill stored otherwise since it was read
// (its id taken by a new bill, or the bill saved again elsewhere): its status commands, its print
// and the print stamp are refused and change nothing.

#include "BillTestSupport.h"

#include "base/Ini.h"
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

Kind listed(Kind k, ListOf listOf, int listIndex, int printKind)
{
    k.listOf = listOf;
    k.listIndex = listIndex;
    k.printKind = printKind;
    k.delivery = printKind == 103;
    return k;
}

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all = {
        listed(editorKind<TfrmSaleBill>("delivery note", "cqsalebill", 1, "b7",
                                        [](Db &db, qint64 id) {
                                            return DeleteListedBill(db, SaleListKind::Delivery, id);
                                        }),
               ListOf::Sales, 0, 103),
        listed(editorKind<TfrmOrderBill>(
                   "order", "cqorderbill", 0, "b7",
                   [](Db &db, qint64 id) { return DeleteListedBill(db, SaleListKind::Order, id); }),
               ListOf::Sales, 2, 102),
        listed(editorKind<TfrmSaleBillTuihuo>("return", "cqsalebill", 2, "b7",
                                              [](Db &db, qint64 id) {
                                                  return DeleteListedBill(db, SaleListKind::Return,
                                                                          id);
                                              }),
               ListOf::Sales, 1, 105),
        listed(editorKind<TfrmInStockBill>("goods in", "cqstockbill", 1, "b10",
                                           [](Db &db, qint64 id) {
                                               return DeleteStockListBill(db, StockListKind::In,
                                                                          id);
                                           }),
               ListOf::Stock, 0, 1),
        listed(editorKind<TfrmOutStockBill>("goods out", "cqstockbill", 2, "b10",
                                            [](Db &db, qint64 id) {
                                                return DeleteStockListBill(db, StockListKind::Out,
                                                                           id);
                                            }),
               ListOf::Stock, 1, 2),
        listed(financeKind<TfrmSaleShoukuan>("receipt", "cqsaleshoukuan", "FInterID", 1, "b8",
                                             FinanceListKind::Receipt),
               ListOf::Finance, 2, 104),
        listed(financeKind<TfrmShouRuDan>("income voucher", "piperfinance", "FItemID", 1, "b11",
                                          FinanceListKind::Income),
               ListOf::Finance, 0, 150),
        listed(financeKind<TfrmZhiChuDan>("expense voucher", "piperfinance", "FItemID", 2, "b11",
                                          FinanceListKind::Expense),
               ListOf::Finance, 1, 151),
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

// --- status commands, prints and print stamps ---------------------------------------------

enum class Command { Void, SignBack, Reopen, PrintStamp };
enum class From { Window, List, Batch };
// What happened to the bill since the window or the list read it.
enum class Since { Nothing, DeletedAndReplaced, ChangedElsewhere };

struct CommandDef {
    Command command;
    const char *name;
    const char *before; // a status the command changes
    const char *after;  // the status it sets
};
const CommandDef kCommands[] = {
    {Command::Void, "void", "未打印", "已作废"},
    {Command::SignBack, "sign back", "已打印", "已签回"},
    {Command::Reopen, "re-open", "已打印", "未打印"},
    {Command::PrintStamp, "print stamp", "未打印", "已打印"},
};

// The menu item or button of a command in a window or a list.
const char *commandControl(Command c, From from)
{
    switch (c) {
    case Command::Void:
        return "nzuofei";
    case Command::Reopen:
        return "nfanshen";
    case Command::SignBack:
        return from == From::Window ? "sbqianhui" : "nqianhui";
    case Command::PrintStamp:
        return from == From::Window ? "sbprintbill" : "nprint";
    }
    return "";
}

// Whether the path has the command for the kind: sign back belongs to the delivery note, the
// list prints delivery notes only, and the batch windows take delivery notes only.
bool offered(const Kind &k, Command c, From from)
{
    if (c == Command::SignBack || from == From::Batch)
        return k.delivery;
    if (from == From::List && c == Command::PrintStamp)
        return k.delivery;
    return true;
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
        // The print dialog prints with its first template; a preview is closed unprinted.
        dialogs->setHandler([](QDialog &d) {
            if (auto *print = qobject_cast<Tfrmbillprintselect *>(&d))
                print->btnyes->click();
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
    QString status(const Kind &k, const QString &id)
    {
        return db
            ->scalar(QStringLiteral("select max(FBillStatus) from ") + QLatin1String(k.table) +
                         where(k),
                     keys(k, id))
            .toString();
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
        DataGrid &g = *w->advgrid;
        g.completeRows();
        const int keyCol = FindGridCol(g, QLatin1String(k.key));
        for (int r = 1; r <= g.lastDataRow(); ++r)
            if ((keyCol > 0 && g.cells(keyCol, r).trimmed() == id) ||
                g.rowKey(r) == id.toLongLong()) {
                g.setCurrentCell(1, r);
                return w;
            }
        ADD_FAILURE() << "the list does not show bill " << id;
        return w;
    }

    // The delivery-note batch window of the command, its row of the bill `id` ticked.
    std::unique_ptr<SaleBatchWindow> openBatch(Command c, const QString &id)
    {
        std::unique_ptr<SaleBatchWindow> w;
        if (c == Command::SignBack || c == Command::PrintStamp) {
            auto batch = std::make_unique<TfrmSaleBatch>();
            batch->l_TYPE = c == Command::SignBack ? 2 : 1;
            w = std::move(batch);
        } else {
            w = std::make_unique<TfrmSaleBatchUpdateStatus>();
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
        EXPECT_TRUE(ticked) << "the batch does not list bill " << id;
        return w;
    }

    static void run(QWidget &w, Command c, From from)
    {
        const QString name = QString::fromLatin1(commandControl(c, from));
        if (auto *a = w.findChild<QAction *>(name))
            a->trigger();
        else if (auto *b = w.findChild<QAbstractButton *>(name))
            b->click();
        else
            ADD_FAILURE() << "no control " << name;
    }
    static void runBatch(SaleBatchWindow &w, Command c)
    {
        if (auto *batch = qobject_cast<TfrmSaleBatch *>(&w)) {
            (c == Command::SignBack ? batch->sbbatchqianhui : batch->sbbatchprint)->click();
            return;
        }
        auto &change = static_cast<TfrmSaleBatchUpdateStatus &>(w);
        (c == Command::Void ? change.rb4 : change.rb1)->setChecked(true);
        change.sbbatchqianhui->click();
    }

    QTemporaryDir out;
    std::unique_ptr<ReportOutput::Script> output;
};

TEST_F(StaleCommandTest, CommandsAndPrintsActOnlyOnTheBillTheWindowOrListShows)
{
    const std::pair<Since, const char *> sinces[] = {
        {Since::Nothing, "unchanged"},
        {Since::DeletedAndReplaced, "deleted, a new bill saved under its id"},
        {Since::ChangedElsewhere, "saved again elsewhere"}};
    const std::pair<From, const char *> froms[] = {
        {From::Window, "window"}, {From::List, "list"}, {From::Batch, "batch"}};
    for (const Kind &k : kinds())
        for (const CommandDef &c : kCommands)
            for (const auto &[from, fromName] : froms) {
                if (!offered(k, c.command, from))
                    continue;
                for (const auto &[since, sinceName] : sinces) {
                    // The list's preview prints nothing by itself.
                    if (since == Since::Nothing && from == From::List &&
                        c.command == Command::PrintStamp)
                        continue;
                    SCOPED_TRACE(std::string(k.name) + ", " + c.name + " from the " + fromName +
                                 ", " + sinceName);
                    ClearData(*db, *FindClearDataGroup(QString::fromLatin1(k.clearGroup)));
                    messages.reset();
                    messages = std::make_unique<Msg::Script>();
                    // Lists by line and by bill.
                    SysParas.BILLSHOWSTYLE = since == Since::ChangedElsewhere ? QStringLiteral("1")
                                                                              : QStringLiteral("0");
                    const QString id = saveNew(k, QStringLiteral("旧单"));
                    ASSERT_NE(id, QStringLiteral("0"));
                    setStatus(k, id, c.before);

                    // The window, the list or the batch reads the bill.
                    std::unique_ptr<QDialog> window;
                    std::unique_ptr<BillListWindow> list;
                    std::unique_ptr<SaleBatchWindow> batch;
                    if (from == From::Window)
                        window = open(k, id);
                    else if (from == From::List)
                        list = openList(k, id);
                    else
                        batch = openBatch(c.command, id);

                    // Meanwhile, elsewhere, on a bill that may be deleted or saved.
                    setStatus(k, id, "未打印");
                    if (since == Since::DeletedAndReplaced) {
                        ASSERT_EQ(k.deleteFromList(*db, id.toLongLong()), QString());
                        ASSERT_EQ(saveNew(k, QStringLiteral("新单")), id)
                            << "the new bill takes the id";
                    } else if (since == Since::ChangedElsewhere) {
                        auto other = open(k, id);
                        k.edit(*other);
                        k.type(*other, QStringLiteral("别处改过"));
                        k.save(*other);
                        ASSERT_EQ(messages->texts(), QStringList{});
                    }
                    setStatus(k, id, c.before);
                    const QStringList stored = rows(k);
                    const QStringList stock = rows("cqstockbill", "FInterID");
                    const size_t printed = output->jobs().size();

                    messages->clear();
                    messages->answer(true); // the void's or the re-open's question, if asked
                    if (window)
                        run(*window, c.command, from);
                    else if (list)
                        run(*list, c.command, from);
                    else
                        runBatch(*batch, c.command);

                    if (since == Since::Nothing) {
                        EXPECT_EQ(status(k, id), QString::fromUtf8(c.after));
                        continue;
                    }
                    const QStringList said = messages->texts();
                    EXPECT_EQ(said.filter(QStringLiteral("本单打开后已在别处")).size(), 1) << said;
                    EXPECT_EQ(rows(k), stored);
                    EXPECT_EQ(rows("cqstockbill", "FInterID"), stock);
                    EXPECT_EQ(output->jobs().size(), printed) << "nothing printed";
                }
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
                db->exec("delete from cq_ShippedRows where FName='bill key marks' or FName "
                         "like 'upgraded by %'");
                RunStartUpgrade(*db);
            }
            if (c.gone == Gone::Cleared)
                ClearData(*db, *FindClearDataGroup(QString::fromLatin1(k.clearGroup)));
            else
                ASSERT_EQ(k.deleteFromList(*db, newest.toLongLong()), QString());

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
