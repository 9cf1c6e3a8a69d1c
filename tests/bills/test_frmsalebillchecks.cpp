// What the delivery-note window shows and says about a value that is no number: the totals
// read 0.00 and 零元, and the save is refused naming what the user sees, the label of a header
// box or the caption of a grid column. The customer code box tells what it is for. On both engines
// (the fixture is a BillDbTest).

#include "SaleBillWindowSupport.h"

#include "bills/frmsalebill.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

class SaleBillChecksTest : public SaleBillWindowTest {
protected:
    void SetUp() override
    {
        SaleBillWindowTest::SetUp();
        setParameter(&TSysParas::savehint, QStringLiteral("0"));
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
    }
    void setCell(TfrmSaleBill &w, const char *field, int row, const QString &text)
    {
        w.advgrid->setCells(FindGridCol(*w.advgrid, QString::fromLatin1(field)), row, text);
    }
    QString caption(TfrmSaleBill &w, const char *field)
    {
        const TCols *s =
            w.advgrid->colSettings(FindGridCol(*w.advgrid, QString::fromLatin1(field)));
        return s ? s->fshowname : QString();
    }
};

TEST_F(SaleBillChecksTest, ANonNumberTotalsZeroAndTheSaveNamesWhatTheUserSees)
{
    auto w = open();
    EXPECT_EQ(w->headerControl("edcsbianma")->toolTip(), "客户编号");
    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    setCell(*w, "FXINGHAO", 1, QStringLiteral("螺丝"));
    setCell(*w, "FQTY", 1, QStringLiteral("2"));
    setCell(*w, "FAMOUNT", 1, QStringLiteral("20.00"));
    setCell(*w, "FXINGHAO", 2, QStringLiteral("螺母"));
    setCell(*w, "FQTY", 2, QStringLiteral("1"));
    setCell(*w, "FAMOUNT", 2, QStringLiteral("面议"));
    w->RefreshTotals();
    EXPECT_EQ(w->pamount->text(), "0.00");
    EXPECT_EQ(w->pdaxie->text(), "零元");
    EXPECT_EQ(w->pqty->text(), "3.00");

    const struct {
        const char *what;
        std::function<void()> type;
        QString named;
        QString text;
    } cases[] = {
        {"a grid cell", [] {}, caption(*w, "FAMOUNT"), QStringLiteral("面议")},
        {"the receipt box",
         [&] {
             setCell(*w, "FAMOUNT", 2, QStringLiteral("10.00"));
             w->setHeaderText(QStringLiteral("edwei"), QStringLiteral("一百"));
         },
         QStringLiteral("本次收款"), QStringLiteral("一百")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages->clear();
        c.type();
        child<QToolButton>(*w, "spsavebill")->click();
        EXPECT_EQ(texts(),
                  QStringList{"【" + c.named + "】的内容“" + c.text + "”不是数字，单据没有保存。"});
        EXPECT_EQ(count("select count(*) from cqsalebill"), 0);
    }
}

} // namespace
