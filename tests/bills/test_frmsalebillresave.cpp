// Re-saving a stored delivery note from its window: what each stored line keeps (the label
// quantity a label print set, the paid amount the statement keeps on the first line; a copy of
// a line takes the cells it copies and nothing else) and what
// the save derives afresh (the order quantities, the quantity gone out), after the order number
// is taken off, a product is changed, a line is copied or moved. On both engines (the fixture is
// a BillDbTest).

#include "SaleBillWindowSupport.h"

#include "bills/frmsalebill.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QAction>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

class SaleBillReSaveTest : public SaleBillWindowTest {
protected:
    void SetUp() override
    {
        SaleBillWindowTest::SetUp();
        for (auto [field, value] :
             {std::pair{&TSysParas::savehint, "0"}, std::pair{&TSysParas::AutoNewBill, "0"},
              std::pair{&TSysParas::SSHAUTO, "1"}, std::pair{&TSysParas::AUTOHINTSKOUKUAN, "0"},
              std::pair{&TSysParas::AUTOSAVEMODEL, "0"}, std::pair{&TSysParas::AUTOSAVECSINFO, "0"},
              std::pair{&TSysParas::GENERALORDERNO, "0"}})
            setParameter(field, QString::fromUtf8(value));
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        // The order names its products in other letter case than the note's lines.
        db->exec("insert into cqorderbill(FInterID,FEntryID,fbillno,fname,fxinghao,fguige,fqty) "
                 "values(1,1,'DD-1','','Bolt','M6',100)");
        db->exec("insert into cqorderbill(FInterID,FEntryID,fbillno,fname,fxinghao,fguige,fqty) "
                 "values(1,2,'DD-1',NULL,'Nut','M8',40)");
    }

    void setLine(TfrmSaleBill &w, int row, const QString &name, const QString &guige,
                 const QString &qty)
    {
        DataGrid &g = *w.advgrid;
        g.setCells(FindGridCol(g, "FXINGHAO"), row, name);
        g.setCells(FindGridCol(g, "FGUIGE"), row, guige);
        g.setCells(FindGridCol(g, "FQTY"), row, qty);
    }

    // The note as the window first stores it under order DD-1, then a label print and the
    // customer statement write their columns: its id.
    QString storedNote()
    {
        auto w = open();
        w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
        w->setHeaderText(QStringLiteral("edorderno"), QStringLiteral("DD-1"));
        setLine(*w, 1, QStringLiteral("bolt"), QStringLiteral("m6"), QStringLiteral("10"));
        setLine(*w, 2, QStringLiteral("NUT"), QStringLiteral("M8"), QStringLiteral("4"));
        child<QToolButton>(*w, "spsavebill")->click();
        EXPECT_TRUE(texts().isEmpty()) << texts().join(' ').toStdString();
        const QString id = w->l_InterID;
        db->exec("update cqsalebill set FLABELQTY=? where FInterID=? and FEntryID=1", {"3", id});
        db->exec("update cqsalebill set FLABELQTY=? where FInterID=? and FEntryID=2", {"2", id});
        db->exec("update cqsalebill set FAleadyPayAmount='25',FLastPayDate='2024-03-09' "
                 "where FInterID=? and FEntryID=1",
                 {id});
        return id;
    }

    // Per stored line: name, FQty, FOutQty, FOrderQty, FOrderOutQty, FLABELQTY,
    // FAleadyPayAmount, FLastPayDate.
    QStringList storedLines(const QString &id)
    {
        QStringList out;
        Query q = db->query("select fxinghao,fqty,FOutQty,FOrderQty,FOrderOutQty,FLABELQTY,"
                            "FAleadyPayAmount,FLastPayDate from cqsalebill where FInterID=? "
                            "order by FEntryID",
                            {id});
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 8; ++i)
                fields << q.text(i);
            out << fields.join('|');
        }
        return out;
    }
};

TEST_F(SaleBillReSaveTest, AReSaveKeepsWhatIsStoredAndDerivesTheRestAfresh)
{
    using Edit = std::function<void(TfrmSaleBill &)>;
    const struct Case {
        const char *what;
        Edit edit;
        QStringList expected;
    } cases[] = {
        {"the label quantity and the paid amount kept, the quantity changed",
         [](TfrmSaleBill &w) {
             w.advgrid->setCells(FindGridCol(*w.advgrid, "FQTY"), 1, QStringLiteral("12"));
         },
         {"bolt|12|12|100|12|3|25|2024-03-09", "NUT|4|4|40|4|2||"}},
        {"the order number taken off",
         [](TfrmSaleBill &w) { w.setHeaderText(QStringLiteral("edorderno"), QString()); },
         {"bolt|10|10|||3|25|2024-03-09", "NUT|4|4|||2||"}},
        {"a product changed under the same order",
         [](TfrmSaleBill &w) {
             w.advgrid->setCells(FindGridCol(*w.advgrid, "FXINGHAO"), 2, QStringLiteral("Screw"));
         },
         {"bolt|10|10|100|10|3|25|2024-03-09", "Screw|4|4||4|2||"}},
        {"line 1 copied over line 2 with 复制上一行",
         [](TfrmSaleBill &w) {
             w.advgrid->setCurrentCell(FindGridCol(*w.advgrid, "FQTY"), 1);
             w.findChild<QAction *>(QStringLiteral("mni2"))->trigger();
         },
         {"bolt|10|10|100|20|3|25|2024-03-09", "bolt|10|10|100|20|3||"}},
        {"line 1 copied into a new line 3",
         [](TfrmSaleBill &w) {
             w.advgrid->setCurrentCell(FindGridCol(*w.advgrid, "FQTY"), 2);
             w.findChild<QAction *>(QStringLiteral("naddrow"))->trigger();
             for (int c = 1; c < w.advgrid->colCount(); ++c)
                 w.advgrid->setCells(c, w.advgrid->lastDataRow(), w.advgrid->cells(c, 1));
         },
         {"bolt|10|10|100|20|3|25|2024-03-09", "NUT|4|4|40|4|2||", "bolt|10|10|100|20|3||"}},
        {"line 1 moved down",
         [](TfrmSaleBill &w) {
             w.advgrid->setCurrentCell(FindGridCol(*w.advgrid, "FQTY"), 1);
             w.findChild<QAction *>(QStringLiteral("nmovedown"))->trigger();
         },
         {"NUT|4|4|40|4|2|25|2024-03-09", "bolt|10|10|100|10|3||"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on its own: no earlier note counts as delivered on the order.
        db->exec("delete from cqsalebill");
        db->exec("delete from cqstockbill");
        const QString id = storedNote();
        auto w = open(id);
        child<QToolButton>(*w, "speditbill")->click();
        ASSERT_TRUE(w->b_IfEdit);
        c.edit(*w);
        child<QToolButton>(*w, "spsavebill")->click();
        EXPECT_TRUE(texts().isEmpty()) << texts().join(' ').toStdString();
        EXPECT_EQ(storedLines(id), c.expected);
        // Saved again as it now stands, nothing moves.
        child<QToolButton>(*w, "speditbill")->click();
        child<QToolButton>(*w, "spsavebill")->click();
        EXPECT_EQ(storedLines(id), c.expected);
    }
}

} // namespace
