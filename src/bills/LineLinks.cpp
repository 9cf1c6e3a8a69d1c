#include "bills/LineLinks.h"

#include <QSet>

#include <utility>
#include <vector>

namespace vorda {

namespace {

QString name(const char *identifier)
{
    return QString::fromLatin1(identifier);
}

} // namespace

const LineLinkDef &OrderQuoteLinks()
{
    // Order lines have no rewrittenBy, so skipRewritten changes nothing for them.
    static const LineLinkDef def{"cqorderbill",
                                 "cqsalebill",
                                 "FQuoteInterID",
                                 "FQuoteEntryID",
                                 nullptr,
                                 "】已有送货单【",
                                 "】按本订单送货，不能从订单中删除！"};
    return def;
}

const LineLinkDef &SaleShipLinks()
{
    static const LineLinkDef def{"cqsalebill",
                                 "cqstockbill",
                                 "FSaleInterID",
                                 "FSaleEntryID",
                                 "fautoid",
                                 "】已有出仓单【",
                                 "】按本单出仓，不能从单据中删除！"};
    return def;
}

std::optional<BillSaveRefusal> DroppedLinkedLine(Db &db, const LineLinkDef &def,
                                                 const BillSaveContext &c, bool skipRewritten)
{
    // A new bill, or one without a stored id, has no stored lines for others to name.
    if (c.created || c.interId <= 0)
        return std::nullopt;
    QSet<int> kept;
    // kept holds the stored entries the save writes again; lines with storedEntry 0 are new and
    // cannot be named yet.
    for (int line : *c.savedLines)
        if (const int entry = c.document.lines[size_t(line)].storedEntry; entry > 0)
            kept.insert(entry);
    // The named stored lines, with their product and one bill of the naming lines.
    QString sql = QStringLiteral("select o.FEntryID, o.fxinghao, o.fguige, min(s.fbillno) from ") +
                  name(def.target) + QStringLiteral(" o join ") + name(def.source) +
                  QStringLiteral(" s on s.") + name(def.linkId) +
                  QStringLiteral("=o.FInterID and s.") + name(def.linkEntry) +
                  QStringLiteral("=o.FEntryID where o.FInterID=?");
    Params params{c.interId};
    // coalesce turns a missing rewrittenBy into 0, so those source lines still count; only lines
    // whose rewrittenBy equals this bill are left out.
    if (skipRewritten && def.rewrittenBy) {
        sql +=
            QStringLiteral(" and coalesce(s.") + name(def.rewrittenBy) + QStringLiteral(",0)<>?");
        params << c.interId;
    }
    // One row per named line, min(fbillno) giving a single bill number for the message; the
    // FEntryID order reports the lowest dropped line.
    sql += QStringLiteral(" group by o.FEntryID, o.fxinghao, o.fguige order by o.FEntryID");
    Query q = db.query(sql, params);
    while (q.next()) {
        if (kept.contains(q.value(0).toInt()))
            continue;
        // The size follows the product after a space only when it is not empty.
        const QString product = q.text(1).trimmed(), guige = q.text(2).trimmed();
        return BillSaveRefusal{
            QStringLiteral("产品【") +
                (guige.isEmpty() ? product : product + QLatin1Char(' ') + guige) +
                QString::fromUtf8(def.refusalHead) + q.text(3).trimmed() +
                QString::fromUtf8(def.refusalTail),
            true, QString()};
    }
    return std::nullopt;
}

void MoveLineLinks(Db &db, const LineLinkDef &def, const BillSaveContext &c)
{
    if (c.created || c.interId <= 0)
        return;
    std::vector<std::pair<int, int>> moves; // stored entry, new entry
    // entry counts every saved line in savedLines order, giving the number it gets in the rewrite;
    // new lines take a number but move nothing.
    int entry = 0;
    for (int line : *c.savedLines) {
        ++entry;
        const int stored = c.document.lines[size_t(line)].storedEntry;
        if (stored > 0 && stored != entry)
            moves.emplace_back(stored, entry);
    }
    if (moves.empty())
        return;
    const QString table = name(def.source), id = name(def.linkId), line = name(def.linkEntry);
    // By way of negative numbers, which no line has: lines that swap places never meet.
    for (const auto &[stored, now] : moves)
        db.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + line +
                    QStringLiteral("=? where ") + id + QStringLiteral("=? and ") + line +
                    QStringLiteral("=?"),
                {-now, c.interId, stored});
    db.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + line +
                QStringLiteral("=-") + line + QStringLiteral(" where ") + id +
                QStringLiteral("=? and ") + line + QStringLiteral("<0"),
            {c.interId});
}

} // namespace vorda
