// vorda_gen: fills an empty database with a synthetic history of a small trading business, in
// the shapes the program itself writes (header repeated on every line, stored signs, statuses,
// links between orders, deliveries, stock bills and receipts). Stock is kept as a shop keeps
// it: an opening count, and each morning whatever runs below about ten days of sales is bought
// again, so goods in cover goods out; about one product in a hundred stops being supplied in the
// last two months and runs short. Used to measure the lists and reports on realistic volumes.
//
//   vorda_gen [--years N] [--seed S] [--end yyyy-MM-dd] [--replace] <sqlite-file | pg-description>

#include "../GenSms.h"
#include "base/Db.h"
#include "base/Numbers.h"
#include "base/Password.h"
#include "base/Pinyin.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <random>
#include <vector>

using namespace vorda;

namespace {

// A null value that still carries the QString type, bound wherever a column is to stay NULL rather
// than hold an empty text, so the driver still knows what type the parameter has.
const QVariant kNull = QVariant(QMetaType::fromType<QString>());

// One stream on standard output shared by every progress line; callers flush it after lines that
// should show while the load is still running.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Bulk insertion: one prepared multi-row statement reused for full batches, one single-row
// statement for the rest. The caller's transaction spans many batches.

class Bulk {
public:
    // Builds both statements from the same column list. For example, with columns (a,b) and a
    // batch of 3, one_ becomes "insert into t(a,b) values (?,?)" and many_ becomes "... values
    // (?,?),(?,?),(?,?)". The buffer is reserved for exactly one full batch of values.
    Bulk(Db &db, const QString &table, const QStringList &columns, int batch = 64)
        : table_(table), ncol_(int(columns.size())), batch_(batch), many_(db.handle()),
          one_(db.handle())
    {
        const QString row = QLatin1Char('(') +
                            QStringList(ncol_, QStringLiteral("?")).join(QLatin1Char(',')) +
                            QLatin1Char(')');
        const QString head = QStringLiteral("insert into ") + table + QLatin1Char('(') +
                             columns.join(QLatin1Char(',')) + QStringLiteral(") values ");
        prepare(one_, head + row);
        prepare(many_, head + QStringList(batch_, row).join(QLatin1Char(',')));
        buf_.reserve(size_t(ncol_ * batch_));
    }

    // Values are appended row after row into one flat buffer. A full batch is sent at once, so the
    // buffer never holds more than one batch. count_ includes rows that are still buffered. A row
    // of the wrong width is refused before anything is buffered.
    void add(const QVariantList &row)
    {
        if (row.size() != ncol_)
            throw DbError(
                table_,
                QStringLiteral("row of %1 values for %2 columns").arg(row.size()).arg(ncol_));
        buf_.insert(buf_.end(), row.begin(), row.end());
        ++count_;
        if (int(buf_.size()) == ncol_ * batch_)
            flush();
    }

    // A full buffer goes out as one multi-row execution with positions 0 to ncol*batch-1. A
    // partial buffer is sent row by row through the single-row statement. add() only flushes full
    // batches, so the caller must call flush() to write the rest. For example, with a batch of 64
    // and 150 rows: add() runs the batch statement twice, and flush() then runs the single-row
    // statement 22 times.
    void flush()
    {
        if (int(buf_.size()) == ncol_ * batch_) {
            for (int i = 0; i < int(buf_.size()); ++i)
                many_.bindValue(i, buf_[size_t(i)]);
            run(many_);
        } else {
            for (size_t r = 0; r < buf_.size(); r += size_t(ncol_)) {
                for (int i = 0; i < ncol_; ++i)
                    one_.bindValue(i, buf_[r + size_t(i)]);
                run(one_);
            }
        }
        buf_.clear();
    }

    qint64 count() const { return count_; }

private:
    // Preparing fails loudly: the error carries the first 200 characters of the SQL, so a long
    // multi-row statement still gives a readable message.
    void prepare(QSqlQuery &q, const QString &sql)
    {
        if (!q.prepare(sql))
            throw DbError(sql.left(200), q.lastError().text());
    }
    // Any failed execution throws. This aborts the surrounding transaction, and the batch that
    // failed is lost.
    void run(QSqlQuery &q)
    {
        if (!q.exec())
            throw DbError(table_, q.lastError().text());
    }

    QString table_;
    int ncol_;
    int batch_;
    QSqlQuery many_;
    QSqlQuery one_;
    // Row-major values for at most one batch: row r, column i is at r*ncol_+i.
    std::vector<QVariant> buf_;
    qint64 count_ = 0;
};

// Type of a column as a cast or a record definition takes it.
QString typeOf(const Db &db, const QString &table, const QString &column)
{
    // Looks the column up in the schema catalogue. An unknown column falls back to text, and the
    // spelling of the type depends on the engine.
    const ColumnDef *c = FindTableDef(table)->column(column);
    switch (c ? c->type : ColType::Text) {
    case ColType::Integer:
    case ColType::AutoKey:
        return db.isPg() ? "integer" : "INTEGER";
    case ColType::Float:
        return db.isPg() ? "double precision" : "REAL";
    case ColType::Date:
        return db.isPg() ? "date" : "TEXT";
    case ColType::DateTime:
        return db.isPg() ? "timestamp(0)" : "TEXT";
    default:
        return db.isPg() ? "text" : "TEXT";
    }
}

// A bound value as a value of the column's type, so PostgreSQL does not take it for text.
QString typed(const Db &db, const QString &table, const QString &column, const QString &expr)
{
    // For example, a bound integer column on PostgreSQL becomes "cast(? as integer)", and on
    // SQLite "cast(? as INTEGER)".
    return "cast(" + expr + " as " + typeOf(db, table, column) + ")";
}

// Invalid and null variants both become JSON null. The ->> extraction in the unpacking query then
// yields SQL NULL, and the cast keeps it NULL.
QJsonValue jsonOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue(QJsonValue::Null);
    return QJsonValue::fromVariant(v);
}

// Rows of a document table. The header values are given once per document and repeated by the
// database on every line, and the product's texts are copied from cqproduct, so little more
// than the numbers crosses the driver.
//
// SQLite: one statement per document ("insert … select <header>, v.* from (values <line>, …) v"),
// one prepared statement per line count. PostgreSQL, where every statement costs a parse on the
// server: the lines of many documents travel as one bound JSON text (an array of rows, each an
// array of values), unpacked by jsonb_array_elements.
//
// Line entries are bound columns ("fqty"), columns taken from the line's product
// ("fbianma=FBianma", joined on the bound "@FModelID"), or the key of that join.
class DocInserter {
public:
    // Sorts the line entries once. "@X" names the product key to join on (a later one replaces an
    // earlier one). "a=B" copies product column B into column a. Plain names stay bound and are
    // handled by boundNames() and statement().
    DocInserter(Db &db, const QString &table, const QStringList &head, const QStringList &line)
        : db_(db), table_(table), head_(head), line_(line)
    {
        for (const QString &item : line_) {
            if (item.startsWith('@'))
                joinKey_ = item.mid(1);
            else if (item.contains('='))
                fromProduct_ << item;
        }
    }

    // An empty document writes nothing, not even its header, and is not counted. count_ counts
    // lines, not documents. On PostgreSQL each line becomes one JSON row of header values followed
    // by line values. This is the order boundNames() expects. Rows pile up across documents until
    // 5000 are pending, so the caller must flush before it commits. On SQLite each document is one
    // execution.
    void add(const QVariantList &head, const std::vector<QVariantList> &lines)
    {
        if (lines.empty())
            return;
        count_ += qint64(lines.size());
        if (db_.isPg()) {
            for (const QVariantList &l : lines) {
                QJsonArray row;
                for (const QVariant &v : head)
                    row.append(jsonOf(v));
                for (const QVariant &v : l)
                    row.append(jsonOf(v));
                pending_.append(row);
            }
            if (pending_.size() >= 5000)
                flush();
            return;
        }
        // The statement is cached per line count. A note of 3 lines and one of 7 lines use two
        // different prepared statements.
        QSqlQuery &q = statement(int(lines.size()));
        // Binding order matches the SQL text: the header's placeholders come first in the select
        // list, then each line's placeholders in the values list. For a sale note with 27 header
        // values and 3 lines of 17 bound values, that is 27+51 = 78 bindings.
        int i = 0;
        for (const QVariant &v : head)
            q.bindValue(i++, v);
        for (const QVariantList &l : lines)
            for (const QVariant &v : l)
                q.bindValue(i++, v);
        if (!q.exec())
            throw DbError(table_, q.lastError().text());
    }

    // The whole pending array is sent as a single compact JSON text bound to the one placeholder.
    // On SQLite nothing is ever pending, so this returns at once.
    void flush()
    {
        if (pending_.isEmpty())
            return;
        QSqlQuery &q = jsonStatement();
        q.bindValue(0, QString::fromUtf8(QJsonDocument(pending_).toJson(QJsonDocument::Compact)));
        if (!q.exec())
            throw DbError(table_, q.lastError().text());
        pending_ = QJsonArray();
    }

    qint64 count() const { return count_; }

private:
    // The bound columns in binding order: header, then the line's bound entries (the join key
    // among them, where it stands).
    QStringList boundNames() const
    {
        // The join key keeps its place among the line's values even though it is not inserted as a
        // column. The JSON row index of each name is its position here.
        QStringList names = head_;
        for (const QString &item : line_)
            if (!item.contains('='))
                names << (item.startsWith('@') ? item.mid(1) : item);
        return names;
    }

    // With no "@" entry the product columns could not be joined, and the statement carries no
    // join.
    QString joinSql(const QString &key) const
    {
        return joinKey_.isEmpty() ? QString() : " join cqproduct p on p." + joinKey_ + "=" + key;
    }

    // For example, "fname=FName" adds fname to the target columns and "p.FName" to the select
    // list. The two lists grow in the same order, so the columns and values line up.
    QStringList productColumns(QStringList *select) const
    {
        QStringList columns;
        for (const QString &item : fromProduct_) {
            columns << item.section('=', 0, 0);
            *select << "p." + item.section('=', 1);
        }
        return columns;
    }

    // Produces "insert into T(header, line, product columns) select cast(?) ..., cast(v.columnN)
    // ..., p.X ... from (values (..),(..)) v join cqproduct p on p.key=cast(v.columnK ...)".
    // SQLite names the columns of a VALUES clause column1, column2 and so on, and n counts the
    // bound line entries, the join key included.
    QSqlQuery &statement(int lines)
    {
        auto &slot = stmts_[lines];
        if (slot)
            return *slot;
        QStringList select, columns = head_;
        for (const QString &c : head_)
            select << typed(db_, table_, c, "?");
        QString joinKey;
        int n = 0;
        for (const QString &item : line_) {
            if (item.contains('='))
                continue;
            const QString v = QStringLiteral("v.column%1").arg(++n);
            // The join key is cast to the type of the cqproduct key column and only used in the
            // join. It is not written as a column of the document table.
            if (item.startsWith('@')) {
                joinKey = typed(db_, "cqproduct", item.mid(1), v);
            } else {
                columns << item;
                select << typed(db_, table_, item, v);
            }
        }
        columns << productColumns(&select);
        // Each line contributes one parenthesised tuple of n placeholders, and lines tuples follow
        // one another. For example, sale lines have 17 bound entries, so a 3-line note has 3
        // tuples of 17.
        const QString row = "(" + QStringList(n, QStringLiteral("?")).join(',') + ")";
        const QString sql = "insert into " + table_ + "(" + columns.join(',') + ") select " +
                            select.join(',') + " from (values " +
                            QStringList(lines, row).join(',') + ") v" + joinSql(joinKey);
        slot = std::make_unique<QSqlQuery>(db_.handle());
        if (!slot->prepare(sql))
            throw DbError(sql.left(300), slot->lastError().text());
        return *slot;
    }

    // Every JSON row is an array, and (j->>i) takes element i as text. The cast to the column's
    // type turns it back into a number or date. The join key is skipped as a target column unless
    // the header also carries it. Its index in the bound names is where the join reads it.
    QSqlQuery &jsonStatement()
    {
        if (json_)
            return *json_;
        // Each row is an array of the bound values in binding order.
        const QStringList names = boundNames();
        QStringList select, columns;
        for (int i = 0; i < names.size(); ++i) {
            const QString &c = names[i];
            const QString e = QStringLiteral("(j->>%1)").arg(i);
            if (c == joinKey_ && !head_.contains(c))
                continue;
            columns << c;
            select << typed(db_, table_, c, e);
        }
        columns << productColumns(&select);
        const int keyIndex = int(names.indexOf(joinKey_));
        const QString sql =
            "insert into " + table_ + "(" + columns.join(',') + ") select " + select.join(',') +
            " from jsonb_array_elements(cast(? as jsonb)) r(j)" +
            joinSql(typed(db_, "cqproduct", joinKey_, QStringLiteral("(j->>%1)").arg(keyIndex)));
        json_ = std::make_unique<QSqlQuery>(db_.handle());
        if (!json_->prepare(sql))
            throw DbError(sql.left(300), json_->lastError().text());
        return *json_;
    }

    Db &db_;
    QString table_;
    QStringList head_, line_, fromProduct_;
    QString joinKey_;
    std::map<int, std::unique_ptr<QSqlQuery>> stmts_;
    std::unique_ptr<QSqlQuery> json_;
    QJsonArray pending_;
    qint64 count_ = 0;
};

// The stock bill a delivery note or a return generates: its lines copied from the sale lines
// already written, with the opposite sign (a delivery takes goods out, a return brings them in).
class GeneratedStockBill {
public:
    // The bill's lines are copied with insert-select from the lines of the sale document already
    // written. fqty, famount and FWeight are negated, the sale's id fills FSaleInterID and
    // fautoid, and the customer text is left empty. On PostgreSQL the parameter is a JSON array of
    // six-element rows, and element 5 is the sale id. On SQLite the six placeholders are bound in
    // the same order, with the sale id last.
    GeneratedStockBill(Db &db, DocInserter &sales) : db_(db), sales_(sales), q_(db.handle())
    {
        const QString columns =
            "insert into cqstockbill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,fstock,fzhidan,"
            "fmemo,FBillStatus,fbianma,fname,fxinghao,fguige,funit,fqty,fprice,famount,FWeight,"
            "FSaleInterID,FSaleEntryID,fautoid) select ";
        QString sql;
        if (db.isPg()) {
            // Many bills at once: (id, ftype, bill number, memo, status, sale id) per bill.
            auto f = [&](const QString &col, int i) {
                return typed(db, "cqstockbill", col, QStringLiteral("(k->>%1)").arg(i));
            };
            sql = columns + f("FInterID", 0) + ",s.FEntryID," + f("ftype", 1) + "," +
                  f("fbillno", 2) + ",s.FDate,'',s.fstock,s.fzhidan," + f("fmemo", 3) + "," +
                  f("FBillStatus", 4) +
                  ",s.fbianma,s.fname,s.fxinghao,s.fguige,s.funit,-s.fqty,s.fprice,-s.famount,"
                  "-s.FWeight,s.FInterID,s.FEntryID,s.FInterID "
                  "from jsonb_array_elements(cast(? as jsonb)) m(k) join cqsalebill s on "
                  "s.FInterID=" +
                  f("FInterID", 5);
        } else {
            auto t = [&](const QString &col) { return typed(db, "cqstockbill", col, "?"); };
            sql = columns + t("FInterID") + ",FEntryID," + t("ftype") + "," + t("fbillno") +
                  ",FDate,'',fstock,fzhidan," + t("fmemo") + "," + t("FBillStatus") +
                  ",fbianma,fname,fxinghao,fguige,funit,-fqty,fprice,-famount,-FWeight,"
                  "FInterID,FEntryID,FInterID from cqsalebill where FInterID=" +
                  t("FInterID");
        }
        if (!q_.prepare(sql))
            throw DbError(sql, q_.lastError().text());
    }

    // On SQLite this runs at once. That works because the sale inserter has already executed this
    // document's lines. On PostgreSQL it only queues the row, and a flush happens every 2000
    // bills.
    void add(int id, int ftype, const QString &billNo, const QString &memo, const QString &status,
             int saleId)
    {
        if (db_.isPg()) {
            pending_.append(QJsonArray{id, ftype, billNo, memo, status, saleId});
            if (pending_.size() >= 2000)
                flush();
            return;
        }
        const QVariantList v = {id, ftype, billNo, memo, status, saleId};
        for (int i = 0; i < v.size(); ++i)
            q_.bindValue(i, v[i]);
        if (!q_.exec())
            throw DbError("cqstockbill", q_.lastError().text());
    }

    // If the sale inserter were not flushed first on PostgreSQL, the join on cqsalebill would find
    // no lines, and the bills would be written without any rows and without an error.
    void flush()
    {
        if (pending_.isEmpty())
            return;
        sales_.flush(); // the lines to copy must be there first
        q_.bindValue(0, QString::fromUtf8(QJsonDocument(pending_).toJson(QJsonDocument::Compact)));
        if (!q_.exec())
            throw DbError("cqstockbill", q_.lastError().text());
        pending_ = QJsonArray();
    }

private:
    Db &db_;
    DocInserter &sales_;
    QSqlQuery q_;
    QJsonArray pending_;
};

// ---------------------------------------------------------------------------------------------

struct Rng {
    // A seeded 64-bit Mersenne Twister. The same seed and the same sequence of calls give the same
    // history.
    std::mt19937_64 e;
    explicit Rng(quint64 seed) : e(seed) {}
    // Both ends are included: range(1, 3) can return 1, 2 or 3.
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(e); }
    double real() { return std::uniform_real_distribution<double>(0.0, 1.0)(e); }
    bool chance(double p) { return real() < p; }
    // Skewed towards the front: a few customers and products carry most of the business.
    int skewed(int n, double power = 2.0)
    {
        // For example, n = 100 with power 2: u = 0.5 gives floor(100*0.25) = 25. Half of all picks
        // therefore fall among the first 25 indexes. The min keeps the result below n.
        return std::min(n - 1, int(std::floor(n * std::pow(real(), power))));
    }
    template <class T> const T &pick(const std::vector<T> &v)
    {
        return v[size_t(range(0, int(v.size()) - 1))];
    }
};

// Rounds to cents, for example 3.14159 becomes 3.14. Prices, amounts and weights all pass through
// it before they are stored.
double money(double v)
{
    return std::round(v * 100.0) / 100.0;
}

struct Customer {
    QString name, code, py, address, phone, linker;
    // Counted in tenths: 10 is full price and 9.5 takes 5% off. The sale price is
    // price*discount/10.
    double discount;
};

struct Product {
    // Equal to the product's 1-based position in products_ and to its FModelID. The per-product
    // stock vectors are indexed with id-1.
    int id;
    QString code, desc, xinghao, py, guige, unit;
    double weight, cost, price;
    int perPiece;
};

struct Line {
    const Product *p;
    double qty, price;
    // These stay zero unless the line comes from an order. Then they hold the order's id and line
    // number, and orderQty holds the ordered quantity.
    int quoteInterId = 0, quoteEntryId = 0;
    double orderQty = 0;
};

struct OpenOrder {
    int id;
    QString billNo;
    QDate date;
    int customer;
    QString status;
    QString maker, sales;
    std::vector<Line> lines;
    // Parallel to lines: what has been delivered of each order line so far.
    std::vector<double> delivered;
};

struct PendingReceipt {
    int customer;
    QString noteNo;
    double amount;
    // True for a note paid on the spot. Its receipt then goes to the cash account with the note's
    // own memo.
    bool fromNote;
};

// Indexed by the Status enum below, so the two must keep the same order.
const char *const kStatuses[] = {"未打印", "已打印", "已签回", "已收款", "已作废"};
enum Status { NotPrinted, Printed, SignedBack, Paid, Void };
QString statusText(Status s)
{
    return QString::fromUtf8(kStatuses[s]);
}

// Bill numbers of the delivered numbering style: prefix, year and month, a serial of seven
// digits that starts again every month.
class Numbers {
public:
    // State is kept per prefix, so every document that uses the same prefix shares one serial. For
    // example, the third bill with prefix "XS-" in a month gets prefix + yyyyMM + "0000003". The
    // first bill of the next month starts again at 0000001.
    QString next(const QString &prefix, const QDate &d)
    {
        const QString period = d.toString(QStringLiteral("yyyyMM"));
        auto &[month, serial] = state_[prefix];
        if (month != period) {
            month = period;
            serial = 0;
        }
        return prefix + period + QStringLiteral("%1").arg(++serial, 7, 10, QLatin1Char('0'));
    }

private:
    std::map<QString, std::pair<QString, int>> state_;
};

class Generator {
public:
    // start_ is one day after end minus the years, so three years cover exactly three years of
    // days that end on end inclusive.
    Generator(Db &db, int years, quint64 seed, QDate end)
        : db_(db), rng_(seed), end_(end), start_(end.addYears(-years).addDays(1)), years_(years)
    {
    }

    // The inserters are locals of run(). The member pointers set below are only valid while run()
    // is active, and every document writer reaches them through those pointers.
    void run()
    {
        masterData();
        DocInserter sale(db_, "cqsalebill",
                         {"FInterID",
                          "ftype",
                          "fbillno",
                          "fzbbillno",
                          "FDate",
                          "fcs",
                          "fcsbianma",
                          "FCSPYM",
                          "fcsaddress",
                          "fcsphone",
                          "fcslinker",
                          "faddress",
                          "fzhidan",
                          "fzhidantime",
                          "fyewuyuan",
                          "fstock",
                          "forderno",
                          "fpaystyle",
                          "fsiji",
                          "fchepai",
                          "fmemo",
                          "FBillStatus",
                          "fdayin",
                          "fdayintime",
                          "FSelfShoukuanStyle",
                          "FSelfShoukuanAmount",
                          "FSelfShoukuanDate"},
                         {"FEntryID",
                          "FAleadyPayAmount",
                          "FLastPayDate",
                          "@FModelID",
                          "fbianma=FBianma",
                          "fname=FName",
                          "fxinghao=FXinghao",
                          "FXINGHAOPYM=FXINGHAOPYM",
                          "fguige=FGuige",
                          "funit=FUnit",
                          "fqty",
                          "fprice",
                          "famount",
                          "FZhekou",
                          "FZhekouAmount",
                          "FAmountBefore",
                          "FGRCB=FCBPrice",
                          "FWeight",
                          "FJIANQTY",
                          "FQuoteInterID",
                          "FQuoteEntryID",
                          "FOrderQty",
                          "FOrderOutQty",
                          "FOutQty"});
        DocInserter stock(db_, "cqstockbill",
                          {"FInterID", "ftype", "fbillno", "FDate", "fcs", "fdepartment", "fstock",
                           "fzhidan", "fjingshou", "fmemo", "FBillStatus"},
                          {"FEntryID", "@FModelID", "fbianma=FBianma", "fname=FName",
                           "fxinghao=FXinghao", "FXINGHAOPYM=FXINGHAOPYM", "fguige=FGuige",
                           "funit=FUnit", "fqty", "fprice", "famount", "FWeight", "FSaleInterID",
                           "FSaleEntryID"});
        DocInserter order(db_, "cqorderbill",
                          {"FInterID", "fbillno", "FDate", "fjhdate", "fcs", "FCSPYM", "fcsphone",
                           "faddress", "fzhidan", "fyewuyuan", "fmemo", "FBillStatus"},
                          {"FEntryID", "@FModelID", "fbianma=FBianma", "fname=FName",
                           "fxinghao=FXinghao", "FXINGHAOPYM=FXINGHAOPYM", "fguige=FGuige",
                           "funit=FUnit", "fqty", "fprice", "famount", "FWeight", "FGRCB=FCBPrice",
                           "FJIANQTY", "FOutQty", "FNoOutQty"});
        GeneratedStockBill generated(db_, sale);
        Bulk receipt(db_, QStringLiteral("cqsaleshoukuan"),
                     {"FInterID", "ftype", "fdate", "fbillno", "fcs", "FCSPYM", "faccount",
                      "fstyle", "foutstockno", "famount", "fzhidan", "fyewuyuan", "fmemo",
                      "FBillStatus"});
        Bulk voucher(db_, QStringLiteral("piperfinance"),
                     {"FItemID", "ftype", "fdate", "fbillno", "faccount", "fstyle", "famount",
                      "fzhidan", "fjingshou", "fmemo", "FBillStatus"});
        // Purchase payments: money out of an account to a supplier, now and then from a number
        // nobody registered.
        Bulk payment(db_, QStringLiteral("cqcgfukuan"),
                     {"FInterID", "ftype", "fdate", "fbillno", "faccount", "famount", "fmemo",
                      "FBillStatus"});
        payment_ = &payment;
        sale_ = &sale;
        stock_ = &stock;
        order_ = &order;
        generated_ = &generated;
        receipt_ = &receipt;
        voucher_ = &voucher;

        // The opening balances and the opening stock get their own transaction. stock.flush() is
        // needed because on PostgreSQL the opening stock lines are still waiting in the JSON
        // buffer.
        Db::Transaction first(db_);
        openingReceivables();
        openingStock();
        stock.flush();
        first.commit();

        QDate monthStart = start_;
        while (monthStart <= end_) {
            Db::Transaction tx(db_);
            QDate d = monthStart;
            // next is the first day of the following month. The first pass can start in mid-month
            // because start_ need not be a first day. Each month is one transaction.
            const QDate next = QDate(monthStart.year(), monthStart.month(), 1).addMonths(1);
            for (; d < next && d <= end_; d = d.addDays(1))
                day(d);
            // In the last month every order still waiting is written with the quantities delivered
            // so far, so the queue is empty when run() returns.
            if (next > end_) {
                // Orders still open at the end stay open.
                for (OpenOrder &o : open_)
                    writeOrder(o);
                open_.clear();
            }
            // Every buffer is flushed before the commit, so each month's rows belong to its own
            // transaction. Sales go before the generated bills, whose lines are copied from them.
            for (DocInserter *b : {sale_, stock_, order_})
                b->flush();
            generated_->flush();
            for (Bulk *b : {receipt_, voucher_, payment_})
                b->flush();
            tx.commit();
            // Progress is printed once per calendar year and once at the very end, with the number
            // of sales lines written so far.
            if (monthStart.month() == 12 || next > end_) {
                out() << "  " << monthStart.year() << ": " << sale.count() << " sales lines\n";
                out().flush();
            }
            monthStart = next;
        }
    }

private:
    // --- master data ------------------------------------------------------------------------

    void masterData()
    {
        // All master data is written in one transaction. The list helper gives keys 1, 2, … in
        // name order. When an extra column is named, its values come from a list parallel to the
        // names.
        Db::Transaction tx(db_);
        auto list = [&](const QString &table, const QStringList &names,
                        const QString &extraColumn = QString(),
                        const QStringList &extra = QStringList()) {
            for (int i = 0; i < names.size(); ++i) {
                if (extraColumn.isEmpty())
                    db_.exec(QStringLiteral("insert into ") + table +
                                 QStringLiteral("(FItemID,FName) values (?,?)"),
                             {i + 1, names[i]});
                else
                    db_.exec(QStringLiteral("insert into ") + table +
                                 QStringLiteral("(FItemID,FName,") + extraColumn +
                                 QStringLiteral(") values (?,?,?)"),
                             {i + 1, names[i], extra[i]});
            }
        };
        units_ = {"个", "件", "箱", "套", "米", "公斤", "卷", "包"};
        list("cqunit", units_, "FDefault", {"1", "0", "0", "0", "0", "0", "0", "0"});
        list("cqColor", {"红", "黄", "蓝", "绿", "白", "黑", "银", "金"});
        list("cqPack", {"纸箱", "木箱", "编织袋", "托盘", "散装"});
        list("cqstock", {"成品仓", "原料仓", "二号仓"}, "FType",
             {"产品类型", "材料类型", "产品类型"});
        list("cqstockplace", {"A区-01", "A区-02", "B区-01", "B区-02"}, "FStock",
             {"成品仓", "成品仓", "二号仓", "二号仓"});
        list("cqdepartment", {"销售部", "仓储部", "财务部", "采购部"});
        list("cqstandard", {"国标", "企标"}, "FDefault", {"1", "0"});
        // The first account is cash with a balance of 5000. The two bank accounts start at 200000.
        accounts_ = {"现金", "6222020200112233445", "6227001234567890123"};
        const QStringList holders = {"现金", "衡舟贸易有限公司", "衡舟贸易有限公司"};
        const QStringList banks = {"", "工商银行", "建设银行"};
        for (int i = 0; i < int(accounts_.size()); ++i)
            db_.exec(
                "insert into cqcwaccount(FItemID,FNAME,FBANK,FACCOUNT,FBALANCE) values (?,?,?,?,?)",
                {i + 1, holders[i], banks[i], accounts_[i], i == 0 ? 5000.0 : 200000.0});
        incomeItems_ = {"销售收入", "其他收入", "利息收入"};
        expenseItems_ = {"房租", "工资", "运费", "水电费", "办公费"};
        int item = 0;
        for (const QString &n : incomeItems_)
            db_.exec("insert into cqcwszitem(FItemID,FNAME,FTYPE) values (?,?,'收入')",
                     {++item, n});
        for (const QString &n : expenseItems_)
            db_.exec("insert into cqcwszitem(FItemID,FNAME,FTYPE) values (?,?,'支出')",
                     {++item, n});

        // Users who make the bills.
        makers_ = {"系统管理员", "张敏", "李娜", "王芳"};
        // Starts at 1, so makers_[0] (the administrator) gets no user row. The other makers get
        // codes 002, 003 and 004, each with the digest of an empty password.
        for (int i = 1; i < int(makers_.size()); ++i)
            db_.exec("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin,"
                     "FDescription) values (?,?,?,1,0,'')",
                     {QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')), makers_[i],
                      PasswordDigest(QString())});

        // Staff: two groups written with explicit keys, members with automatic ones.
        db_.exec("insert into piperlink(FItemID,FParentID,fname,FHide,FIndex) values "
                 "(1,0,'业务员',0,1)");
        db_.exec(
            "insert into piperlink(FItemID,FParentID,fname,FHide,FIndex) values (2,0,'司机',0,2)");
        // Called after the two rows with explicit keys 1 and 2 and before the members that take
        // automatic keys.
        ResyncIdentity(db_, "piperlink", "FItemID");
        sales_ = {"陈刚", "刘洋", "赵磊", "孙丽", "周杰", "吴强"};
        drivers_ = {"郑师傅", "冯师傅", "何师傅", "许师傅"};
        plates_ = {"粤B12345", "粤B67890", "粤B24680", "粤B13579"};
        for (const QString &n : sales_)
            db_.exec("insert into piperlink(FParentID,fname,fgroup,fdepartment,fadddate) "
                     "values (1,?,'业务员','销售部',?)",
                     {n, iso(start_)});
        for (const QString &n : drivers_)
            db_.exec("insert into piperlink(FParentID,fname,fgroup,fdepartment,fadddate) "
                     "values (2,?,'司机','仓储部',?)",
                     {n, iso(start_)});

        customers();
        products();
        tx.commit();
    }

    // Ten customer classes with keys 1–10, then 100 customers per year. A randomly built name that
    // is already in use is thrown away and drawn again. The loop only ends once enough distinct
    // names have come up.
    void customers()
    {
        const QStringList classes = {"华东客户", "华南客户", "华北客户", "西南客户", "批发客户",
                                     "零售客户", "工程客户", "外贸客户", "长期客户", "其他客户"};
        for (int i = 0; i < classes.size(); ++i)
            db_.exec(
                "insert into picuslink(FItemID,FParentID,fname,FHide,FIndex) values (?,0,?,0,?)",
                {i + 1, classes[i], i + 1});
        ResyncIdentity(db_, "picuslink", "FItemID");

        const QStringList cities = {"上海", "北京", "广州", "深圳", "杭州", "苏州",
                                    "宁波", "佛山", "东莞", "温州", "厦门", "天津"};
        const QStringList provinces = {"上海", "北京", "广东", "广东", "浙江", "江苏",
                                       "浙江", "广东", "广东", "浙江", "福建", "天津"};
        const QString chars =
            QStringLiteral("华兴达盛源鑫泰宏恒隆丰昌永福安金利祥瑞新光明天正信和通远成广");
        const QStringList trades = {"五金", "建材", "电子", "塑胶", "机械",
                                    "包装", "贸易", "纺织", "家具", "灯饰"};
        const QStringList suffixes = {"有限公司", "商行", "经营部", "厂"};
        const QStringList surnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴"};
        const int n = 100 * years_;
        Bulk b(db_, "picuslink",
               {"FParentID", "fname", "fbianma", "FCSPYM", "FQUANPIN", "fgroup", "FPRICESTYLE",
                "FZHEKOU", "faddress", "fcity", "fprovince", "fcountry", "fphone", "flinker",
                "flinkerphone", "fadddate", "FHide", "FIndex"});
        QSet<QString> used;
        while (int(customers_.size()) < n) {
            const int city = rng_.range(0, int(cities.size()) - 1);
            const QString name = cities[city] + chars[rng_.range(0, int(chars.size()) - 1)] +
                                 chars[rng_.range(0, int(chars.size()) - 1)] +
                                 trades[rng_.range(0, int(trades.size()) - 1)] +
                                 suffixes[rng_.range(0, int(suffixes.size()) - 1)];
            if (used.contains(name))
                continue;
            used.insert(name);
            Customer c;
            c.name = name;
            // A running code in four digits, for example KH0001 for the first customer that is
            // kept.
            c.code = QStringLiteral("KH%1").arg(customers_.size() + 1, 4, 10, QLatin1Char('0'));
            c.py = GetPYIndexStr(name);
            c.address = cities[city] + QStringLiteral("市工业路%1号").arg(rng_.range(1, 999));
            c.phone = QStringLiteral("0%1-%2")
                          .arg(rng_.range(20, 799))
                          .arg(rng_.range(50000000, 89999999));
            c.linker = surnames[rng_.range(0, int(surnames.size()) - 1)] + QStringLiteral("经理");
            // One customer in five gets a 5% discount.
            c.discount = rng_.chance(0.2) ? 9.5 : 10.0;
            // The parent class is drawn at random, while the group text is taken from the class
            // list by the city's index.
            b.add({rng_.range(1, int(classes.size())), c.name, c.code, c.py,
                   GetFullPinyin(name, PinyinSyllables, 255), classes[city % classes.size()],
                   QStringLiteral("销售价1"), c.discount, c.address, cities[city], provinces[city],
                   QStringLiteral("中国"), c.phone, c.linker,
                   QStringLiteral("13%1").arg(rng_.range(100000000, 999999999)),
                   iso(start_.addDays(-rng_.range(0, 900))), 0, int(customers_.size()) + 1});
            customers_.push_back(c);
        }
        b.flush();
    }

    // Makes 20 subcategories under 5 major categories, then 1000 products per year. A product is
    // unique by model text and size, and any repeat is drawn again.
    void products()
    {
        const QStringList nouns = {"螺丝", "螺母", "垫片", "钢管", "铝板", "铜线", "开关",
                                   "插座", "灯泡", "胶带", "纸箱", "木板", "水管", "阀门",
                                   "轴承", "链条", "齿轮", "弹簧", "铰链", "把手"};
        const QStringList adjectives = {"不锈钢", "镀锌", "加厚", "防水",
                                        "高强度", "普通", "精密", "耐磨"};
        const QStringList majors = {"紧固件", "管材板材", "电工电料", "包装材料", "传动件"};
        // Two-level categories: five major ones, four below each.
        int classId = 0;
        std::vector<int> subs;
        // Keys are given in order: major 1 with subs 2–5, major 6 with subs 7–10, and so on. subs
        // lists the 20 sub keys in that order.
        for (int m = 0; m < majors.size(); ++m) {
            const int major = ++classId;
            db_.exec("insert into cqproductclass(FClassID,FParentID,FName,FIndex,FHide) values "
                     "(?,0,?,?,0)",
                     {major, majors[m], m + 1});
            for (int s = 1; s <= 4; ++s) {
                db_.exec("insert into cqproductclass(FClassID,FParentID,FName,FIndex,FHide) "
                         "values (?,?,?,?,0)",
                         {++classId, major, majors[m] + QStringLiteral("%1类").arg(s), s});
                subs.push_back(classId);
            }
        }
        Bulk b(db_, "cqproduct",
               {"FModelID",      "FClassID",    "FBianma",      "FName",       "FXinghao",
                "FXINGHAOPYM",   "FGuige",      "ftiaoma",      "FUnit",       "FWeight",
                "FFactoryPrice", "FSalePrice1", "FSalePrice2",  "FSalePrice3", "FSalePrice4",
                "FSalePrice5",   "FCBPrice",    "FLOWESTPRICE", "FMinStock",   "FMaxStock",
                "FJIANQTY",      "FHide",       "FIndex"});
        const int n = 1000 * years_;
        QSet<QString> used;
        while (int(products_.size()) < n) {
            const int noun = rng_.range(0, int(nouns.size()) - 1);
            Product p;
            p.xinghao = adjectives[rng_.range(0, int(adjectives.size()) - 1)] + nouns[noun];
            p.guige = QStringLiteral("%1x%2").arg(rng_.range(2, 60)).arg(rng_.range(5, 300));
            if (used.contains(p.xinghao + QLatin1Char('|') + p.guige))
                continue;
            used.insert(p.xinghao + QLatin1Char('|') + p.guige);
            p.id = int(products_.size()) + 1;
            p.code = QStringLiteral("CP%1").arg(products_.size() + 1, 5, 10, QLatin1Char('0'));
            p.desc = p.xinghao + QStringLiteral(" ") + p.guige;
            p.py = GetPYIndexStr(p.xinghao);
            // Only the first five units are drawn.
            p.unit = units_[rng_.range(0, 4)];
            p.weight = money(rng_.real() * 5 + 0.05);
            p.cost = money(rng_.real() * 200 + 0.5);
            p.price = money(p.cost * (1.15 + rng_.real() * 0.5));
            static const std::vector<int> perPiece = {10, 20, 50, 100};
            p.perPiece = rng_.pick(perPiece);
            // The noun decides the major category and a random one of its four subs is used. For
            // example, noun 7 gives 7%5 = 2, so one of subs[8..11], the third major's
            // subcategories.
            const int sub = subs[size_t(noun % 5 * 4 + rng_.range(0, 3))];
            b.add({int(products_.size()) + 1,
                   sub,
                   p.code,
                   p.desc,
                   p.xinghao,
                   p.py,
                   p.guige,
                   QStringLiteral("69%1").arg(qint64(1000000000) + qint64(products_.size()), 11, 10,
                                              QLatin1Char('0')),
                   p.unit,
                   p.weight,
                   money(p.cost * 1.05),
                   p.price,
                   money(p.price * 0.97),
                   money(p.price * 0.95),
                   money(p.price * 0.92),
                   money(p.price * 0.9),
                   p.cost,
                   money(p.cost * 1.02),
                   10.0,
                   1000.0,
                   double(p.perPiece),
                   0,
                   int(products_.size()) + 1});
            products_.push_back(p);
        }
        b.flush();
        // Expected daily outflow of each product to begin with: product() picks the product
        // at rank i with probability ((i+1)/n)^(1/1.6) - (i/n)^(1/1.6); some 1,150 sale lines of
        // about 100 pieces each go out a day.
        const size_t count = products_.size();
        // These vectors are indexed by product id-1 and sized once, after every product exists.
        onHand_.assign(count, 0.0);
        outToday_.assign(count, 0.0);
        demand_.resize(count);
        supplyEnds_.assign(count, QDate());
        for (size_t i = 0; i < count; ++i) {
            // The shares add up to 1 over all products. For n = 1000, rank 0 gets (1/1000)^0.625 ≈
            // 0.0133, so its starting demand is about 115000*0.0133 ≈ 1534 pieces a day.
            const double share = std::pow(double(i + 1) / double(count), 1 / 1.6) -
                                 std::pow(double(i) / double(count), 1 / 1.6);
            demand_[i] = 1150.0 * 100.0 * share;
            // About one product in a hundred runs short in the last two months.
            if (rng_.chance(0.01))
                supplyEnds_[i] = end_.addDays(-rng_.range(20, 60));
        }
    }

    // --- documents ---------------------------------------------------------------------------

    static QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
    // The time is drawn between fromHour:00:00 and 18:59:59. A print time is drawn from hour 12.
    QString moment(const QDate &d, int fromHour = 8)
    {
        return iso(d) + QStringLiteral(" %1:%2:%3")
                            .arg(rng_.range(fromHour, 18), 2, 10, QLatin1Char('0'))
                            .arg(rng_.range(0, 59), 2, 10, QLatin1Char('0'))
                            .arg(rng_.range(0, 59), 2, 10, QLatin1Char('0'));
    }
    // Customers are skewed with power 2 and products with 1.6, the same exponent that the demand
    // shares in products() are built from.
    int customer() { return rng_.skewed(int(customers_.size())); }
    const Product *product() { return &products_[size_t(rng_.skewed(int(products_.size()), 1.6))]; }
    // The mean is 0.7*25.5 + 0.3*275 ≈ 100 pieces, which is the "about 100 pieces" that the demand
    // estimate assumes.
    double quantity() { return double(rng_.chance(0.7) ? rng_.range(1, 50) : rng_.range(50, 500)); }

    // Every fifth customer starts with an opening receivable, dated the day before the history.
    // The amount is stored negative, between 500 and 50500, and is flushed at once inside the
    // opening transaction.
    void openingReceivables()
    {
        const QDate d = start_.addDays(-1);
        for (size_t i = 0; i < customers_.size(); i += 5) {
            const Customer &c = customers_[i];
            receipt_->add({++receiptId_, 2, iso(d), nums_.next("QC-", d), c.name, c.py, kNull,
                           kNull, QString(), -money(500 + rng_.real() * 50000), makers_[0], kNull,
                           QStringLiteral("期初应收"), statusText(Printed)});
        }
        receipt_->flush();
    }

    // The status depends on how old a document is at the end date. Older than 30 days: 80% signed
    // back. From 3 to 30 days: half and half. Under 3 days: 60% not printed, the rest printed.
    Status ageStatus(const QDate &d)
    {
        const qint64 age = d.daysTo(end_);
        if (age > 30)
            return rng_.chance(0.8) ? SignedBack : Printed;
        if (age >= 3)
            return rng_.chance(0.5) ? SignedBack : Printed;
        return rng_.chance(0.6) ? NotPrinted : Printed;
    }

    // The order of steps matters. Receipts due today are written first. Purchases run before the
    // sales so goods running low are restocked first. The demand averages are updated last, from
    // what went out today.
    void day(const QDate &d)
    {
        // Receipts that fall due today.
        for (auto it = dueReceipts_.find(d); it != dueReceipts_.end() && it->first == d;
             it = dueReceipts_.erase(it))
            writeReceipt(d, it->second);

        // Restocking happens before any of the day's notes take goods out.
        purchases(d);
        const int orders = rng_.range(25, 35);
        for (int i = 0; i < orders; ++i)
            newOrder(d);

        const int notes = rng_.range(135, 165);
        for (int i = 0; i < notes; ++i) {
            // Only the first 25 notes of a day can deliver an order, and only one made before
            // today. Because the queue is in date order, the oldest order is delivered first.
            if (i < 25 && !open_.empty() && open_.front().date < d) {
                OpenOrder o = std::move(open_.front());
                open_.pop_front();
                deliverOrder(d, o);
                writeOrder(o);
            } else {
                std::vector<Line> lines;
                // Between 1 and 19 lines, weighted towards few. The mean of u^1.5 is 0.4, so the
                // floor averages about 7 lines.
                const int n = 1 + int(std::floor(19 * std::pow(rng_.real(), 1.5)));
                for (int l = 0; l < n; ++l) {
                    const Product *p = product();
                    lines.push_back({p, quantity(), p->price});
                }
                deliveryNote(d, customer(), lines, QString());
            }
        }
        // Orders nobody delivered within two weeks are written as they are.
        while (!open_.empty() && open_.front().date.daysTo(d) > 14) {
            writeOrder(open_.front());
            open_.pop_front();
        }

        const int returns = rng_.range(3, 7);
        for (int i = 0; i < returns; ++i)
            saleReturn(d);
        vouchers(d);

        // This is a 30-day moving average. For example, with demand at 100 and 160 pieces out
        // today, it becomes 100 + 60/30 = 102.
        for (size_t i = 0; i < demand_.size(); ++i) {
            demand_[i] += (outToday_[i] - demand_[i]) / 30.0;
            outToday_[i] = 0.0;
        }
    }

    // Counted stock on the day before the history begins: a month of each product's sales.
    void openingStock()
    {
        // Each stock bill gets up to 100 lines, so 3000 products make 30 opening bills. Every
        // product starts at its full restock quantity.
        const QDate d = start_.addDays(-1);
        std::vector<QVariantList> lines;
        auto flushBill = [&] {
            if (lines.empty())
                return;
            stock_->add({++stockId_, 1, nums_.next("JC-", d), iso(d), QString(),
                         QStringLiteral("仓储部"), QStringLiteral("成品仓"), makers_[0], kNull,
                         QStringLiteral("期初库存"), statusText(Printed)},
                        lines);
            lines.clear();
        };
        for (const Product &p : products_) {
            const double qty = restockQuantity(p, 0.0);
            onHand_[size_t(p.id - 1)] += qty;
            // The values follow the stock line's bound entries: FEntryID, product key, fqty,
            // fprice, famount, FWeight, FSaleInterID, FSaleEntryID.
            lines.push_back({int(lines.size()) + 1, p.id, qty, p.cost, money(qty * p.cost),
                             money(qty * p.weight), 0, 0});
            if (lines.size() == 100)
                flushBill();
        }
        flushBill();
    }

    // Enough to last about a month, in tens.
    double restockQuantity(const Product &p, double onHand) const
    {
        // The result is rounded up to tens and brings stock up to at least the target. For
        // example, demand 5 gives a target of 600, and with 143 on hand it buys ceil(45.7)*10 =
        // 460.
        const double target = std::max(600.0, 30.0 * demand_[size_t(p.id - 1)]);
        return std::ceil((target - onHand) / 10.0) * 10.0;
    }

    // Each morning every product below about ten days of sales is bought again, from its
    // supplier, up to about a month's worth.
    void purchases(const QDate &d)
    {
        // Each of the four suppliers serves the products whose id leaves its index when divided by
        // 4.
        const QStringList suppliers = {"永达五金厂", "宏源钢材有限公司", "金利电器厂",
                                       "新光包装厂"};
        std::vector<std::vector<const Product *>> due(size_t(suppliers.size()));
        for (const Product &p : products_) {
            const size_t i = size_t(p.id - 1);
            if (supplyEnds_[i].isValid() && d >= supplyEnds_[i])
                continue;
            // The reorder point is ten days of expected demand, but never below 200 pieces.
            if (onHand_[i] < std::max(200.0, 10.0 * demand_[i]))
                due[size_t(p.id) % due.size()].push_back(&p);
        }
        // Purchases in the last three days stay not printed, and older ones are printed.
        const Status st = d.daysTo(end_) > 3 ? Printed : NotPrinted;
        for (size_t s = 0; s < due.size(); ++s) {
            // Each supplier's due products are cut into bills of 20 lines. For example, 45
            // products make bills of 20, 20 and 5.
            for (size_t from = 0; from < due[s].size(); from += 20) {
                std::vector<QVariantList> lines;
                for (size_t k = from; k < std::min(due[s].size(), from + 20); ++k) {
                    const Product *p = due[s][k];
                    const double qty = restockQuantity(*p, onHand_[size_t(p->id - 1)]);
                    onHand_[size_t(p->id - 1)] += qty;
                    lines.push_back({int(lines.size()) + 1, p->id, qty, p->cost,
                                     money(qty * p->cost), money(qty * p->weight), 0, 0});
                }
                stock_->add({++stockId_, 1, nums_.next("JC-", d), iso(d), suppliers[int(s)],
                             QStringLiteral("采购部"), QStringLiteral("成品仓"), rng_.pick(makers_),
                             rng_.pick(sales_), QString(), statusText(st)},
                            lines);
            }
        }
    }

    // One order in a hundred is void. A void order is written at once and never delivered. The
    // others wait in open_ in date order.
    void newOrder(const QDate &d)
    {
        OpenOrder o;
        o.id = ++orderId_;
        o.billNo = nums_.next("DD-", d);
        o.date = d;
        o.customer = customer();
        o.maker = rng_.pick(makers_);
        o.sales = rng_.pick(sales_);
        o.status = statusText(rng_.chance(0.01) ? Void : ageStatus(d));
        const int n = rng_.range(1, 10);
        for (int l = 0; l < n; ++l) {
            const Product *p = product();
            o.lines.push_back({p, quantity(), p->price});
        }
        o.delivered.assign(o.lines.size(), 0.0);
        // Comparing the texts is the same as comparing the statuses, because both sides come from
        // statusText().
        if (o.status == statusText(Void)) {
            writeOrder(o);
            return;
        }
        open_.push_back(std::move(o));
    }

    // Each line is delivered in full with 85% chance. Otherwise 60% of it is delivered, rounded
    // down but at least 1: an ordered 7 gives 4. The quote ids tie the note's lines back to this
    // order's id and line number.
    void deliverOrder(const QDate &d, OpenOrder &o)
    {
        std::vector<Line> lines;
        for (size_t i = 0; i < o.lines.size(); ++i) {
            Line l = o.lines[i];
            const double qty = rng_.chance(0.85) ? l.qty : std::max(1.0, std::floor(l.qty * 0.6));
            o.delivered[i] += qty;
            l.qty = qty;
            l.quoteInterId = o.id;
            l.quoteEntryId = int(i) + 1;
            l.orderQty = o.lines[i].qty;
            lines.push_back(l);
        }
        deliveryNote(d, o.customer, lines, o.billNo, &o);
    }

    void writeOrder(const OpenOrder &o)
    {
        const Customer &c = customers_[size_t(o.customer)];
        std::vector<QVariantList> lines;
        for (size_t i = 0; i < o.lines.size(); ++i) {
            const Line &l = o.lines[i];
            // The values follow the order line's bound entries. Pieces are the quantity divided by
            // pieces per package and rounded up, so 45 at 20 a package gives 3. The last two
            // values are delivered so far and still undelivered.
            lines.push_back({int(i) + 1, l.p->id, l.qty, l.price, money(l.qty * l.price),
                             money(l.qty * l.p->weight), std::ceil(l.qty / l.p->perPiece),
                             o.delivered[i], l.qty - o.delivered[i]});
        }
        // The promised delivery date is seven days after the order date.
        order_->add({o.id, o.billNo, iso(o.date), iso(o.date.addDays(7)), c.name, c.py, c.phone,
                     c.address, o.maker, o.sales, QString(), o.status},
                    lines);
    }

    void deliveryNote(const QDate &d, int cust, const std::vector<Line> &lines,
                      const QString &orderNo, const OpenOrder *fromOrder = nullptr)
    {
        const Customer &c = customers_[size_t(cust)];
        const int id = ++saleId_;
        const QString no = nums_.next("XS-", d);
        double total = 0;
        for (const Line &l : lines)
            total += money(l.qty * money(l.price * c.discount / 10));
        total = money(total);

        Status st = ageStatus(d);
        const bool isVoid = rng_.chance(0.005);
        // Most bills are paid within six weeks; one in five on the spot.
        QDate paidOn;
        bool onTheSpot = false;
        // 65% of the notes that are not void get paid, one in five of those on the same day. A
        // payment date after the end date is dropped, and then the note keeps its status by age.
        if (!isVoid && rng_.chance(0.65)) {
            onTheSpot = rng_.chance(0.2);
            paidOn = onTheSpot ? d : d.addDays(rng_.range(1, 45));
            if (paidOn <= end_) {
                st = Paid;
                // The receipt waits in dueReceipts_ until day() reaches its date.
                dueReceipts_.insert({paidOn, PendingReceipt{cust, no, total, onTheSpot}});
            } else {
                paidOn = QDate();
                onTheSpot = false;
            }
        }
        if (isVoid)
            st = Void;
        const QString maker = rng_.pick(makers_);
        const int driver = rng_.range(0, int(drivers_.size()) - 1);
        // Only a printed note carries a printer and a print time. Paid and signed-back notes count
        // as printed.
        const bool printed = st != NotPrinted;
        // The 27 header values follow the sale inserter's header columns in order.
        const QVariantList head = {id,
                                   1,
                                   no,
                                   QString(),
                                   iso(d),
                                   c.name,
                                   c.code,
                                   c.py,
                                   c.address,
                                   c.phone,
                                   c.linker,
                                   c.address,
                                   maker,
                                   moment(d),
                                   rng_.pick(sales_),
                                   QStringLiteral("成品仓"),
                                   orderNo,
                                   rng_.chance(0.7) ? QStringLiteral("月结")
                                                    : QStringLiteral("现金"),
                                   drivers_[driver],
                                   plates_[driver],
                                   QString(),
                                   statusText(st),
                                   printed ? QVariant(maker) : kNull,
                                   printed ? QVariant(moment(d, 12)) : kNull,
                                   onTheSpot ? QVariant(QStringLiteral("现金")) : kNull,
                                   onTheSpot ? QVariant(total) : kNull,
                                   onTheSpot ? QVariant(iso(d)) : kNull};

        std::vector<QVariantList> rows;
        int entry = 0;
        for (const Line &l : lines) {
            ++entry;
            const double price = money(l.price * c.discount / 10);
            const double before = money(l.qty * l.price);
            const double amount = money(l.qty * price);
            // Only the first line of a paid note carries the amount paid and the payment date for
            // the whole note.
            const bool first = entry == 1 && paidOn.isValid();
            // These 17 values follow the sale line's bound entries. The order fields are set only
            // for a delivery from an order. FOrderOutQty is the total delivered of that order
            // line, this note included.
            rows.push_back({entry, first ? QVariant(FormatFloat("#0.00", total)) : kNull,
                            first ? QVariant(iso(paidOn)) : kNull, l.p->id, l.qty, price, amount,
                            c.discount, money(before - amount), before, money(l.qty * l.p->weight),
                            std::ceil(l.qty / l.p->perPiece), l.quoteInterId, l.quoteEntryId,
                            fromOrder ? QVariant(l.orderQty) : kNull,
                            fromOrder ? QVariant(fromOrder->delivered[size_t(entry - 1)]) : kNull,
                            l.qty});
        }
        sale_->add(head, rows);
        // A void note moves no stock and does not count towards the demand average.
        if (!isVoid)
            for (const Line &l : lines) {
                onHand_[size_t(l.p->id - 1)] -= l.qty;
                outToday_[size_t(l.p->id - 1)] += l.qty;
            }
        // The goods-out bill the save generates, one line per delivery line.
        generated_->add(++stockId_, 2, nums_.next("CC-", d),
                        QStringLiteral("由销售送货单:") + no + QStringLiteral("自动生成"),
                        statusText(isVoid ? Void : Printed), id);
    }

    void writeReceipt(const QDate &d, const PendingReceipt &r)
    {
        const Customer &c = customers_[size_t(r.customer)];
        // A payment on the spot goes to the cash account. Other payments take a random account and
        // a random style, and their status depends on age.
        receipt_->add({++receiptId_, 1, iso(d), nums_.next("SK-", d), c.name, c.py,
                       r.fromNote ? QVariant(accounts_[0]) : QVariant(rng_.pick(accounts_)),
                       r.fromNote ? QStringLiteral("现金") : rng_.pick(receiptStyles_), r.noteNo,
                       r.amount, rng_.pick(makers_), rng_.pick(sales_),
                       r.fromNote ? QStringLiteral("由送货单生成") : QString(),
                       statusText(ageStatus(d))});
    }

    // A return has 1 to 3 lines of 1–20 pieces at full price. It uses the same id counter as
    // delivery notes, type 2, and no order, driver or plate.
    void saleReturn(const QDate &d)
    {
        const int cust = customer();
        const Customer &c = customers_[size_t(cust)];
        const int id = ++saleId_;
        const QString no = nums_.next("TH-", d);
        const Status st = rng_.chance(0.01) ? Void : ageStatus(d);
        const QString maker = rng_.pick(makers_);
        const int n = rng_.range(1, 3);
        std::vector<QVariantList> rows;
        for (int e = 1; e <= n; ++e) {
            const Product *p = product();
            const double qty = double(rng_.range(1, 20));
            const double amount = money(qty * p->price);
            // Returns store quantities, amounts and weights negative; their own goods-in bill
            // sets FOutQty to the quantity.
            rows.push_back({e, kNull, kNull, p->id, -qty, p->price, -amount, 10.0, 0.0, -amount,
                            -money(qty * p->weight), std::ceil(qty / p->perPiece), 0, 0, kNull,
                            kNull, -qty});
            // A void return brings nothing back into stock.
            if (st != Void)
                onHand_[size_t(p->id - 1)] += qty;
        }
        sale_->add({id,
                    2,
                    no,
                    QString(),
                    iso(d),
                    c.name,
                    c.code,
                    c.py,
                    c.address,
                    c.phone,
                    c.linker,
                    c.address,
                    maker,
                    moment(d),
                    rng_.pick(sales_),
                    QStringLiteral("成品仓"),
                    QString(),
                    QString(),
                    kNull,
                    kNull,
                    QStringLiteral("质量问题退货"),
                    statusText(st),
                    st != NotPrinted ? QVariant(maker) : kNull,
                    st != NotPrinted ? QVariant(moment(d, 12)) : kNull,
                    kNull,
                    kNull,
                    kNull},
                   rows);
        // The goods-in bill the return's save generates.
        generated_->add(++stockId_, 1, nums_.next("JC-", d),
                        QStringLiteral("由销售退货单:") + no + QStringLiteral("自动生成"),
                        statusText(st == Void ? Void : Printed), id);
    }

    void vouchers(const QDate &d)
    {
        // Each day gets two income entries of 100–5100, stored positive, and three expense entries
        // of 50–3050, stored negative.
        for (int i = 0; i < 2; ++i)
            voucher_->add({++voucherId_, 1, iso(d), nums_.next("SR-", d), rng_.pick(accounts_),
                           rng_.pick(incomeItems_), money(100 + rng_.real() * 5000),
                           rng_.pick(makers_), kNull, QString(), statusText(ageStatus(d))});
        for (int i = 0; i < 3; ++i)
            voucher_->add({++voucherId_, 2, iso(d), nums_.next("ZC-", d), rng_.pick(accounts_),
                           rng_.pick(expenseItems_), -money(50 + rng_.real() * 3000),
                           rng_.pick(makers_), kNull, QString(),
                           statusText(rng_.chance(0.005) ? Void : ageStatus(d))});
        // A purchase payment happens on 40% of days.
        if (rng_.chance(0.4))
            payment_->add(
                {++paymentId_, 1, iso(d), nums_.next("FK-", d),
                 rng_.chance(0.1) ? QStringLiteral("6228480012345678901") : rng_.pick(accounts_),
                 money(500 + rng_.real() * 20000), QString(),
                 statusText(rng_.chance(0.01) ? Void : ageStatus(d))});
    }

    Db &db_;
    Rng rng_;
    QDate end_, start_;
    int years_;
    Numbers nums_;
    // Used only for receipts that did not come from a note paid on the spot.
    const std::vector<QString> receiptStyles_ = {"现金", "转账", "支票"};
    QStringList units_;
    std::vector<QString> accounts_, incomeItems_, expenseItems_, makers_, sales_, drivers_, plates_;
    std::vector<Customer> customers_;
    std::vector<Product> products_;
    // Stock kept as the shop would: on hand per product, the expected daily outflow (a moving
    // average of what went out), today's outflow, and the few products whose supply dries up
    // before the end (from that day on, none is bought).
    std::vector<double> onHand_, demand_, outToday_;
    std::vector<QDate> supplyEnds_;
    // Open orders waiting for delivery, oldest first. Orders are added at the back and taken from
    // the front.
    std::deque<OpenOrder> open_;
    // Receipts keyed by their due date. day() writes and erases every entry for the current date.
    std::multimap<QDate, PendingReceipt> dueReceipts_;
    // Counters for the document keys. Delivery notes and returns share saleId_. Opening, purchase
    // and generated stock bills share stockId_.
    int saleId_ = 0, stockId_ = 0, orderId_ = 0, receiptId_ = 0, voucherId_ = 0;
    DocInserter *sale_ = nullptr, *stock_ = nullptr, *order_ = nullptr;
    GeneratedStockBill *generated_ = nullptr;
    Bulk *receipt_ = nullptr, *voucher_ = nullptr, *payment_ = nullptr;
    int paymentId_ = 0;
};

int usage()
{
    std::fprintf(stderr, "usage: vorda_gen [--years N] [--seed S] [--end yyyy-MM-dd] [--replace] "
                         "<sqlite-file | postgresql-description>\n");
    // Exit status 2 means the command line was wrong.
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int years = 3;
    quint64 seed = 20240101;
    QDate end = QDate::currentDate();
    bool replace = false;
    QString target;
    const QStringList args = app.arguments().mid(1);
    // If more than one argument is not an option, the last one is the target. An option missing
    // its value falls through to the "--" check and prints the usage.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == "--years" && i + 1 < args.size())
            years = args[++i].toInt();
        else if (a == "--seed" && i + 1 < args.size())
            seed = args[++i].toULongLong();
        else if (a == "--end" && i + 1 < args.size())
            end = QDate::fromString(args[++i], "yyyy-MM-dd");
        else if (a == "--replace")
            replace = true;
        else if (a.startsWith("--"))
            return usage();
        else
            target = a;
    }
    // A --years value that is not a number reads as 0, and an unparsable --end date is invalid, so
    // both end in the usage message.
    if (target.isEmpty() || years < 1 || !end.isValid())
        return usage();

    try {
        const bool pg = Db::isPostgresDescription(target);
        // Only a SQLite file is checked for existence. With --replace, the file and its -wal and
        // -shm companions are removed before the file is opened again.
        if (!pg && QFile::exists(target)) {
            if (!replace) {
                std::fprintf(stderr, "%s exists; pass --replace to overwrite it\n",
                             qPrintable(target));
                return 1;
            }
            for (const QString &f : {target, target + "-wal", target + "-shm"})
                QFile::remove(f);
        }
        QElapsedTimer timer;
        timer.start();
        auto db = Db::open(target);
        if (!pg) {
            // A throw-away bulk load: durability of each commit does not matter here.
            db->exec("PRAGMA journal_mode = MEMORY");
            db->exec("PRAGMA synchronous = OFF");
            db->exec("PRAGMA cache_size = -400000");
            db->exec("PRAGMA temp_store = MEMORY");
            db->exec("PRAGMA threads = 4");
        }
        CreateDatabase(*db);
        out() << "schema created in " << timer.elapsed() << " ms\n";
        out().flush();

        // The bulk tables load faster without their secondary indexes; they are built once at
        // the end from the sorted data. The unique keys stay: the generated stock bills find
        // their sale lines by them.
        auto secondary = [pg](const IndexDef &ix) { return !ix.unique && IndexOnEngine(ix, pg); };
        const QStringList bulkTables = {"cqsalebill", "cqstockbill", "cqorderbill"};
        for (const QString &name : bulkTables)
            for (const IndexDef &ix : FindTableDef(name)->indexes)
                if (secondary(ix))
                    db->exec("drop index " + ix.name);
        Generator(*db, years, seed, end).run();
        // The SMS send history: 100,000 sends over the whole period.
        bench::WriteSmsHistory(*db, end, years, 100000);
        const qint64 generated = timer.elapsed();
        out() << "history written in " << generated << " ms\n";
        {
            // All the rebuilt indexes are created in one transaction, after the whole history has
            // been written.
            Db::Transaction tx(*db);
            for (const QString &name : bulkTables) {
                const TableDef *t = FindTableDef(name);
                for (const IndexDef &ix : t->indexes)
                    if (secondary(ix))
                        db->exec(CreateIndexSql(*t, ix));
            }
            tx.commit();
        }
        out() << "indexes built in " << timer.elapsed() - generated << " ms\n";

        // PostgreSQL answers from an index alone only for pages its visibility map marks.
        db->exec(pg ? "VACUUM ANALYZE" : "ANALYZE");
        // Truncates the SQLite write-ahead log, so the file size printed below is not held down by
        // a separate log file.
        if (!pg)
            db->exec("PRAGMA wal_checkpoint(TRUNCATE)");

        {
            // Sums what came in (type 1) and what went out (type 2, stored negative, so negated
            // here) over all stock bills that are not void.
            Query q = db->query("select sum(case when ftype=1 then fqty else 0 end), "
                                "sum(case when ftype=2 then -fqty else 0 end) from cqstockbill "
                                "where FBillStatus<>?",
                                {QStringLiteral("已作废")});
            q.next();
            // Counts the products, grouped by model text and size, whose stock movements add up
            // below zero. These are the products short at the end.
            const qint64 shortOnes = db->scalar("select count(*) from (select fxinghao, fguige "
                                                "from cqstockbill where FBillStatus<>? group by "
                                                "fxinghao, fguige having sum(fqty)<0) s",
                                                {QStringLiteral("已作废")})
                                         .toLongLong();
            out() << "stock: " << qint64(q.value(0).toDouble()) << " in, "
                  << qint64(q.value(1).toDouble()) << " out, " << shortOnes
                  << " products short at the end\n";
        }

        out() << "\nrows per table:\n";
        // Prints the count for every table in the schema catalogue and leaves out the empty ones.
        for (const TableDef &t : SchemaCatalogue()) {
            const qint64 n = db->scalar("select count(*) from " + t.name).toLongLong();
            if (n > 0)
                out() << "  " << t.name.leftJustified(20) << " " << n << "\n";
        }
        QString size;
        // PostgreSQL reports its own size of the whole database. For SQLite the size is the file's
        // size in MB, with one decimal.
        if (pg)
            size = db->scalarText("select pg_size_pretty(pg_database_size(current_database()))");
        else
            size = QString::number(double(QFileInfo(target).size()) / (1024.0 * 1024.0), 'f', 1) +
                   " MB";
        out() << "\ndatabase size: " << size << "\ntotal time: " << timer.elapsed() / 1000.0
              << " s\n";
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vorda_gen: %s\n", e.what());
        return 1;
    }
}
