/*
 * Lists the print templates the program ships and writes them into cq_doc_template. SeedTemplates
 * builds its list once from a constant table, and each entry points at a JSON resource whose bytes
 * content reads. insertMissing adds seeds whose name is absent, for all kinds or for one kind.
 * ReplaceSupersededSeedTemplates overwrites stored contents whose SHA-256 matches an earlier
 * shipped version. Both writers lock cq_doc_template for their whole transaction and skip any seed
 * whose resource reads empty.
 */
#include "db/SeedTemplates.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <functional>
#include <iterator>

namespace vorda {

// An empty array means the resource could not be opened or holds nothing. Both writers skip such a
// seed, so no template is stored or overwritten with nothing.
QByteArray SeedTemplate::content() const
{
    QFile f(resource);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const std::vector<SeedTemplate> &SeedTemplates()
{
    // Built on the first call only. Each file name becomes a resource path: "receipt" gives
    // ":/report-templates/receipt.json".
    static const std::vector<SeedTemplate> seeds = [] {
        struct Row {
            const char *name;
            int kind;
            const char *description;
            const char *file;
        };
        // In the order the print dialog lists a kind's templates.
        const Row rows[] = {
            {"送货单", 103, "送货单：产品、数量、单价和金额", "delivery_note"},
            {"送货单(不含价格)", 103, "送货单：只打印产品和数量，不打印单价和金额",
             "delivery_note_no_price"},
            {"空白送货单", 103, "空白送货单：与“打印空白单据”一起使用，打印后手工填写",
             "delivery_note_blank"},
            {"送货单标签", 103, "送货单产品标签，A4 标签纸每张 3×8 个", "delivery_label"},
            {"销售订单", 102, "销售订单：产品、数量、单价、金额和交货日期", "sales_order"},
            {"订单标签", 102, "订单产品标签，A4 标签纸每张 3×8 个", "order_label"},
            {"退货单", 105, "销售退货单：退回的产品、数量和金额", "sales_return"},
            {"收款单", 104, "销售收款单", "receipt"},
            {"进仓单", 1, "产品进仓单", "goods_in"},
            {"出仓单", 2, "产品出仓单", "goods_out"},
            {"收入单", 150, "收入凭证", "income"},
            {"支出单", 151, "支出凭证", "expense"},
            {"客户对账单", 1001, "客户对账单：期间内的送货和退货明细、已付金额和欠款",
             "sale_statement"},
        };
        std::vector<SeedTemplate> out;
        for (const Row &r : rows)
            out.push_back({QString::fromUtf8(r.name), r.kind, QString::fromUtf8(r.description),
                           QStringLiteral(":/report-templates/") + QLatin1String(r.file) +
                               QStringLiteral(".json")});
        return out;
    }();
    return seeds;
}

namespace {

// The name test and the insert run inside one transaction that holds the table lock. A stored row
// of the same name in any letter case, an administrator's own included, keeps the seed out. New
// rows get FDefault 0. Only the rows actually written are counted.
int insertMissing(Db &db, const std::function<bool(const SeedTemplate &)> &wanted)
{
    Db::Transaction tx(db);
    db.lockTable(QStringLiteral("cq_doc_template"));
    int inserted = 0;
    for (const SeedTemplate &s : SeedTemplates()) {
        if (!wanted(s))
            continue;
        if (db.query(
                  QStringLiteral("select FItemID from cq_doc_template where upper(FName)=upper(?)"),
                  {s.name})
                .next())
            continue;
        const QByteArray content = s.content();
        if (content.isEmpty())
            continue;
        db.exec(QStringLiteral("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,"
                               "FContent) values (?,?,?,0,?)"),
                {s.name, s.kind, s.description, content});
        ++inserted;
    }
    tx.commit();
    return inserted;
}

} // namespace

int ReplaceSupersededSeedTemplates(Db &db)
{
    // The SHA-256 of each earlier version: the delivery-note label cut long bill numbers at
    // their start.
    static const struct {
        const char *name;
        const char *sha256;
    } superseded[] = {
        {"送货单标签", "1c427f6393aee7c01bb6110bad75e4b2f5132abd4a5cbb7565c74ba214a40ec4"},
        {"送货单标签", "2b310638499471b5385bad8bf6e93a3eceaa7c76add0aeaf3b2f6b0355e86695"},
    };
    Db::Transaction tx(db);
    db.lockTable(QStringLiteral("cq_doc_template"));
    int replaced = 0;
    for (const SeedTemplate &s : SeedTemplates()) {
        const QByteArray content = s.content();
        if (content.isEmpty())
            continue;
        Query q = db.query(
            QStringLiteral(
                "select FItemID, FContent from cq_doc_template where upper(FName)=upper(?)"),
            {s.name});
        while (q.next()) {
            // The hash of the stored bytes is turned into lowercase hex, the form the superseded
            // list uses. A row anyone has edited hashes differently and is left as it is.
            const QByteArray stored = q.value(1).toByteArray();
            const QByteArray sha =
                QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex();
            const bool earlier =
                std::any_of(std::begin(superseded), std::end(superseded), [&](auto &v) {
                    return QString::fromUtf8(v.name) == s.name && sha == v.sha256;
                });
            if (!earlier)
                continue;
            // Every matching row of that name is updated, not only the first, and each one adds to
            // the count.
            db.exec(QStringLiteral("update cq_doc_template set FContent=? where FItemID=?"),
                    {content, q.value(0)});
            ++replaced;
        }
    }
    tx.commit();
    return replaced;
}

int InsertMissingSeedTemplates(Db &db)
{
    return insertMissing(db, [](const SeedTemplate &) { return true; });
}

// Kind 1001, for example, reaches only the customer statement template, the one seed of that kind.
int InsertMissingSeedTemplatesOfKind(Db &db, int kind)
{
    return insertMissing(db, [kind](const SeedTemplate &s) { return s.kind == kind; });
}

} // namespace vorda
