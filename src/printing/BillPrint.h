#pragma once
// What a print of a bill puts into its template, without any window: the rows of the kind's
// print view, the bill total in boxed capital digits, the eight figures of a delivery note, and
// the "已打印" stamp after the print was sent. The print dialog, the delivery-note editor's
// fixed-template print and the batch print all take their values from here.

#include "base/Db.h"
#include "base/SaveStamp.h"
#include "printing/ReportData.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace vorda {

// The price options of the print dialog, as the items of its option box.
enum PrintOption : int {
    PrintAllData = 0,
    PrintNoPrice = 1,
    PrintNoPriceNoAmount = 2,
    PrintBlankBill = 3,
};

// The customer statement: printed from the rows its report hands over, never marked.
inline constexpr int kStatementPrintKind = 1001;

// How one bill kind prints.
struct BillPrintKind {
    int kind;
    const char *views[3];  // per price option 0, 1, 2 (the same view when the kind has one)
    const char *blankView; // option 3; nullptr: printed without rows
    bool ordered;          // rows ordered by 序号
    const char *table;     // totals and the printed stamp
    const char *keyColumn; // the bill's key in `table` (and 单据内码 of the view)
    bool stampPrinter;     // the stamp also names the printing user and time
};

// nullptr for a kind that prints nothing of its own (the statement, unknown kinds).
const BillPrintKind *FindBillPrintKind(int kind);

// The view a bill of `kind` prints from with `option`; "" when it prints without rows (the blank
// option of a kind without a blank view, and every blank bill of a multi-bill run).
QString BillPrintView(int kind, int option, bool multiBillRun = false);

// The rows of one bill: the print parameters as constant columns first (a parameter named like a
// view column therefore wins), then the view's columns, for the bill `id` (every row of the
// blank view), ordered by 序号 where the kind has lines. Only `onlyColumns` are kept when given.
// Empty rows (no columns) when the kind and option print without rows.
ReportRows ReadBillPrintRows(Db &db, int kind, int option, qint64 id, bool multiBillRun = false,
                             const QStringList &onlyColumns = {});

// The statement that ReadBillPrintRows runs, with its values (for the benchmark's plain SQL).
// `renamed` receives the print parameters aliased short (PrintParaSql::renamed).
std::pair<QString, Params> BillPrintStatement(Db &db, int kind, int option, qint64 id,
                                              bool multiBillRun = false,
                                              QHash<QString, QString> *renamed = nullptr);

// Parameter values by name: texts (the boxed digits) and numbers (the figures).
struct BillPrintValues {
    std::vector<std::pair<QString, QString>> texts;
    std::vector<std::pair<QString, double>> numbers;
};

// The boxed digits of an amount: 分位, 角位, 个位, … up to its highest digit.
std::vector<std::pair<QString, QString>> BoxedDigits(double amount);

// The figures of a delivery note.
struct DeliveryNoteFigures {
    double total = 0;         // 本单总金额
    double receivable = 0;    // 客户应收额 (this bill included)
    double previousTotal = 0; // 上单总金额
    double previousOpen = 0;  // 上单未收款
    double receipt = 0;       // 本次收款
};

// The previous bill is the customer's latest delivery note before this one that is not void.
DeliveryNoteFigures ReadDeliveryNoteFigures(Db &db, qint64 id);
// The eight parameters in their order (a multi-bill run sets them all, 上单未收款 included).
std::vector<std::pair<QString, double>> DeliveryNoteFigureParameters(const DeliveryNoteFigures &f);

// Everything but the rows: the digits of the bill total (sum of absolute amounts), and for a
// delivery note the eight figures.
BillPrintValues ReadBillPrintValues(Db &db, int kind, qint64 id);

// The stamp after a print of the bill `printed` was sent: a bill whose status is "未打印" or
// "已打印" becomes "已打印" (delivery notes and returns also with `user` and `now`); other
// statuses, the statement and unknown kinds change nothing. A bill that is no longer the one
// printed is left alone and the refusal goes to `refusal`. True when the stamp was written.
bool MarkPrintedByKind(Db &db, int kind, const ShownBill &printed, const QString &user,
                       const QString &now, QString *refusal = nullptr);

// The operation-log entry of a print (WriteOperationLog's module, action and memo), as the window
// that starts it names the print.
struct PrintLog {
    QString module;
    QString action;
    QString memo;
};

// What a print leaves once its job was sent, in one transaction: the stamp of the bill `printed`
// (MarkPrintedByKind; none when null) and, when given, the `log` entry. The entry is written
// whatever the stamp does (a status kept, a bill stored otherwise since the print read it): the
// print itself went out. A print that was refused, cancelled or failed comes nowhere near here,
// so it leaves no entry. True when the stamp was written.
bool RecordPrintSent(Db &db, int kind, const ShownBill *printed, const PrintLog *log,
                     const QString &user, const QString &now, QString *refusal = nullptr);

// The refusal of `act` (a print, labels) on the bill `shown` of `kind` when the bill stored under
// its key is no longer that one (ShownBillRefusal); "" when it is, and for the statement and
// unknown kinds. Asked after the print's data were read: what was read was the shown bill's.
QString PrintedBillRefusal(Db &db, int kind, const ShownBill &shown, BillAct act = BillAct::Print);

} // namespace vorda
