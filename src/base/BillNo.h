#pragma once
// Human-readable bill numbers (FBillNo).
//
// A number is built from the kind's prefix (cqStockBillType.FPrefix), the date and time, the
// customer's code and a serial that continues the newest bill of the same kind and period. The
// style, the serial width and the begin number are the system parameters BILLNOSTYLE,
// BILLNODECIMAL and BEGINBILLNO, read from SysParas at each call.
//
// GetNewBillNo writes nothing and reserves nothing: two bills started before either is saved
// get the same number. A save therefore draws its number again inside its own transaction;
// called inside a transaction, the routine locks the kind's table for writers until that
// transaction ends, so two workstations saving at once cannot take the same number.

#include "base/Db.h"

#include <QDateTime>
#include <QString>

namespace vorda {

// The ten numbering styles of BILLNOSTYLE, with the captions the settings window offers.
inline constexpr const char *kBillNoStyleCaptions[10] = {
    "1、直接流水编号(如：00001)",
    "2、按年月+流水编号(如：2010050001)",
    "3、按年月日+流水编号(如：20100516001)",
    "4、前缀+直接流水编号(如：XS-00001)",
    "5、前缀+按年月+流水编号(如：XS-2010050001)",
    "6、前缀+按年月日+流水编号(如：XS-20100516001)",
    "7、年月日时分秒(如：20100516105834)",
    "8、前缀+年月日时分秒(如：XS-20100516105834)",
    "9、客户编码+“-”+按年+流水编号(如:JS-2013001)",
    "10、客户编码+“-”+按年月+流水编号(如:JS-201304001)",
};

// Serial width used when BILLNODECIMAL is not a whole number.
inline constexpr int kDefaultBillNoDecimal = 7;

// The number a new bill of `kind` (cqStockBillType.FTypeID) gets now. `customerCode` is the
// customer's picuslink.FBianma, empty when the bill has no customer (yet) or the kind has none.
// `now` is the moment the number is taken for (the current local time when not given).
//
// A style outside 1..10 (or not a number) numbers like style 1. Bills whose number does not end
// in a serial after the head (typed by hand) are passed over: numbering continues from the newest
// bill that does, or starts at the begin number. Throws DbError when the kind has no numbering
// statement.
//
// The kind's cqStockBillType.FBillNoSQL is not run as written: only the shape
// "select max(<key>) from <table> where <filter>" is accepted, where <key> and <table> are the
// kind's FInterIDFieldByName and FTableName and <filter> is "1=1" or comparisons
// "<column>=<number or 'text'>" joined by "and", all on columns the table has. The statement
// that runs is built from these checked parts with the values bound. Any other text throws
// DbError.
QString GetNewBillNo(Db &db, int kind, const QString &customerCode,
                     const QDateTime &now = QDateTime::currentDateTime());

// The same for a bill of the customer named `customerName` (trimmed; names compared without
// regard to letter case): the code of the first customer of that name, "" when there is none,
// is read with the kind's numbering in one statement.
QString GetNewBillNoOfCustomer(Db &db, int kind, const QString &customerName,
                               const QDateTime &now = QDateTime::currentDateTime());

// The unique index that keeps one bill number per kind in a bill table (on its first line,
// without regard to letter case): "ux_<table>_billno".
QString BillNoIndexName(const QString &table);

// The rows that index holds: the bills with a number, and of a table of lines only the first
// line. A statement that names this condition word for word can read the index (and the
// numbering's indexes beside it). `hasEntryId`: the table has an FEntryID column.
QString BillNoIndexCondition(const QString &table, bool hasEntryId);

// Whether a save failed because another workstation saved the same bill number first. A save
// that draws its number inside RunWriteAction passes this as retryAlso and gets a fresh number.
bool IsBillNoConflict(const DbError &error);

} // namespace vorda
