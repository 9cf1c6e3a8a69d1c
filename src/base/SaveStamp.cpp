/*
 * Makes fresh save stamps and decides whether the bill stored under a key is still the one a
 * window, list or dialog showed, giving the refusal text when it is not. StaleBillRefusal serves a
 * window's own re-save. The ShownBillRefusal overloads serve every other act: the one given a Db
 * reads the number and stamp under the key and hands them to the comparing overload, which builds
 * its text through ShownBillRefusalText. ShownBillsRefusal checks several bills in order,
 * preferring what was read with their lines.
 */
#include "base/SaveStamp.h"

#include <QUuid>

namespace vorda {

namespace {

// The verb that ends the refusal sentence; a value outside the enum gets an empty verb.
const char *verb(BillAct act)
{
    switch (act) {
    case BillAct::Delete:
        return "删除";
    case BillAct::Receipt:
        return "收款";
    case BillAct::SignBack:
        return "签回";
    case BillAct::Reopen:
        return "反审";
    case BillAct::MarkPaid:
        return "设置为已收款";
    case BillAct::Void:
        return "作废";
    case BillAct::SetStatus:
        return "更改状态";
    case BillAct::Print:
        return "打印";
    case BillAct::MarkPrinted:
        return "标记为已打印";
    case BillAct::Labels:
        return "打印标签";
    case BillAct::Import:
        return "引入";
    case BillAct::Save:
        return "保存";
    }
    return "";
}

} // namespace

QString NewSaveStamp()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString StaleBillRefusal(const StoredBillIdentity &stored, const QString &loadedStamp,
                         const QString *loadedBillNo)
{
    // A missing bill is reported as gone before any stamp is compared.
    if (!stored.found)
        return QString::fromUtf8(kBillGoneText);
    // The number counts only when the caller passes one, and it is compared exactly, untrimmed.
    // Two stamp-less bills (both "") are then told apart by their numbers alone.
    if (stored.stamp != loadedStamp || (loadedBillNo && stored.billNo != *loadedBillNo))
        return QString::fromUtf8(kBillChangedElsewhereText);
    return QString();
}

ShownBill ListedBillOf(const std::vector<ShownBill> &bills, qint64 id, ShownIn in)
{
    for (const ShownBill &b : bills)
        if (b.id == id)
            return b;
    // Empty stamp and number, so ShownBillRefusal refuses it unless the stored bill also has no
    // stamp and a blank number.
    return {id, QString(), QString(), in};
}

QString ShownBillRefusalText(BillAct act, ShownIn in, bool gone, const QString &billNo)
{
    // The bracketed, trimmed number is used only by Pick and Quoted, where the bill is not the
    // window's own.
    const QString number = QStringLiteral("【") + billNo.trimmed() + QStringLiteral("】");
    QString subject;
    QString advice;
    switch (in) {
    case ShownIn::Window:
        subject = QStringLiteral("本单");
        advice = QStringLiteral("请重新打开本单后再操作。");
        break;
    case ShownIn::List:
        subject = QStringLiteral("本单");
        advice = QStringLiteral("请重新查询后再操作。");
        break;
    case ShownIn::Pick:
        subject = QStringLiteral("所选单据") + number;
        advice = QStringLiteral("请重新选择后再操作。");
        break;
    case ShownIn::Quoted:
        subject = QStringLiteral("本单引用的单据") + number;
        advice = QStringLiteral("录入的内容仍保留在窗口中。");
        break;
    }
    // Example: Save, Quoted, gone, "A01" gives "本单引用的单据【A01】已在别处被删除，不能保存。录入的内容仍保留在窗口中。".
    QString text =
        subject +
        (gone ? QStringLiteral("已在别处被删除，不能") : QStringLiteral("已在别处被修改，不能")) +
        QString::fromUtf8(verb(act)) + QStringLiteral("。");
    // Nothing to look at again of a bill that is gone; typed input stays in any case.
    if (!gone || in == ShownIn::Quoted)
        text += advice;
    return text;
}

QString ShownBillRefusal(const StoredBillIdentity &stored, const ShownBill &shown, BillAct act)
{
    if (!stored.found)
        return ShownBillRefusalText(act, shown.in, true, shown.billNo);
    // Numbers are compared trimmed, so padding alone is no change; stamps must match exactly.
    if (stored.stamp != shown.stamp || stored.billNo.trimmed() != shown.billNo.trimmed())
        return ShownBillRefusalText(act, shown.in, false, shown.billNo);
    return QString();
}

QString ShownBillRefusal(Db &db, const char *table, const char *keyColumn, int fType,
                         const ShownBill &shown, BillAct act)
{
    // The id is bound first and fType second, matching the order of the placeholders built below.
    Params params{shown.id};
    if (fType != 0)
        params << fType;
    StoredBillIdentity stored;
    // Ids of 0 or below were never saved, so no query runs and the bill counts as gone.
    if (shown.id > 0) {
        Query q = db.query(QStringLiteral("select fbillno, FSaveStamp from ") +
                               QLatin1String(table) + QStringLiteral(" where ") +
                               QLatin1String(keyColumn) + QStringLiteral("=?") +
                               (fType != 0 ? QStringLiteral(" and ftype=?") : QString()),
                           params);
        // The first row returned stands for the bill.
        if (q.next())
            stored = {true, q.text(0), q.text(1)};
    }
    return ShownBillRefusal(stored, shown, act);
}

QString ShownBillsRefusal(Db &db, const char *table, const char *keyColumn, int fType,
                          const std::vector<ShownBill> &shown, const ReadBillIdentities &read,
                          BillAct act)
{
    // Only the first refusal is returned; bills after it are not checked.
    for (const ShownBill &bill : shown) {
        const auto it = read.constFind(bill.id);
        // What was read with the lines is preferred, so the check concerns the lines actually read
        // rather than the table now.
        const QString refusal = it != read.constEnd()
                                    ? ShownBillRefusal(*it, bill, act)
                                    : ShownBillRefusal(db, table, keyColumn, fType, bill, act);
        if (!refusal.isEmpty())
            return refusal;
    }
    return QString();
}

} // namespace vorda
