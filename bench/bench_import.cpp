// The product import on a workbook of 10,000 products (all 37 columns, written by the program's
// own export) into a catalogue of 20,000: through the window's own path (open the workbook, load
// the sheet into the work grid, check every row, insert them in one transaction), and beside it
// the plain SQL that inserts the same rows, so the program's share shows as a ratio.
//
// Run: bench_import [--benchmark_filter=...]. SQLite file in a temporary folder.

#include "BenchSupport.h"

#include "base/DataModule.h"
#include "base/Db.h"
#include "base/SysParas.h"
#include "db/Schema.h"
#include "masterdata/SheetImport.h"
#include "masterdata/frmsheetimport.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vorda;

namespace {

constexpr int kExisting = 20000;
constexpr int kImported = 10000;

struct Setup {
    QTemporaryDir dir;
    TfrmData data;
    QString workbook;

    Setup()
    {
        auto db = Db::openSqliteFile(QDir(dir.path()).filePath(QStringLiteral("bench.db")));
        CreateDatabase(*db);
        {
            Db::Transaction t(*db);
            db->exec(QStringLiteral("delete from cqproductclass"));
            db->exec(QStringLiteral("insert into cqproductclass(FClassID,FParentID,FName,FIndex) "
                                    "values (1,0,'五金',1),(2,0,'导入',2)"));
            for (int i = 1; i <= kExisting; ++i)
                db->exec(
                    QStringLiteral("insert into cqproduct(FModelID,FClassID,FXinghao,FGuige,"
                                   "FUnit,FHide,FIndex) values (?,1,?,?,'个',0,?)"),
                    {i, QStringLiteral("螺丝%1").arg(i % 300), QStringLiteral("M%1").arg(i), i});
            t.commit();
        }
        data.setConnection(std::move(db));
        data.LoginOK = true;
        frmData = &data;
        SysParas.IfAdmin = QStringLiteral("1");
        // Rights are read from the user's row at every check.
        SysParas.UserID = data.db().scalarText(
            QStringLiteral("select FUserID from cq_user where FIfAdmin=1 order by FUserID"));

        // The sheet as the program's export writes a grid in the import's columns.
        DataGrid grid;
        const QStringList &titles = ImportTitles(ImportKind::Products);
        grid.setColCount(static_cast<int>(titles.size()) + 1);
        grid.setRowCount(kImported + 1);
        for (int c = 1; c <= titles.size(); ++c)
            grid.setCells(c, 0, titles[c - 1]);
        for (int r = 1; r <= kImported; ++r) {
            grid.setCells(0, r, QString::number(r));
            grid.setCells(1, r, QStringLiteral("IMP%1").arg(r, 6, 10, QLatin1Char('0')));
            grid.setCells(2, r, QStringLiteral("69%1").arg(10000000000LL + r));
            grid.setCells(3, r, QStringLiteral("不锈钢内六角"));
            grid.setCells(4, r, QStringLiteral("导入螺丝%1").arg(r % 50));
            grid.setCells(5, r, QStringLiteral("M%1*%2").arg(r).arg(10 + r % 90));
            grid.setCells(6, r, QStringLiteral("个"));
            grid.setCells(7, r, QStringLiteral("0.25"));
            grid.setCells(8, r, QStringLiteral("1000"));
            grid.setCells(9, r, QStringLiteral("10"));
            for (int c = 10; c <= 16; ++c)
                grid.setCells(c, r, QString::number(10.5 + r % 100 + c, 'f', 2));
            grid.setCells(17, r, QStringLiteral("备注"));
            grid.setCells(37, r, QStringLiteral("20"));
        }
        workbook = QDir(dir.path()).filePath(QStringLiteral("products.xlsx"));
        WriteGridWorkbook(grid, workbook, QStringLiteral("产品"));
    }

    void removeImported()
    {
        data.db().exec(QStringLiteral("delete from cqproduct where FClassID=2"));
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

void BM_ImportTenThousandProductsFromXlsx(benchmark::State &state)
{
    Setup &s = setup();
    Msg::Script messages;
    for (auto _ : state) {
        state.PauseTiming();
        s.removeImported();
        TfrmImportProduct window;
        window.l_ClassID = QStringLiteral("2");
        window.l_ClassName = QStringLiteral("导入");
        window.show();
        state.ResumeTiming();

        FileDialogs::Script files;
        files.answer(s.workbook);
        window.sbselectexcelClick();
        window.btnImportToAdvGridClick();
        window.btnImportToDataBaseClick();
    }
    state.counters["imported"] = s.data.db()
                                     .scalar(QStringLiteral("select count(*) from cqproduct "
                                                            "where FClassID=2"))
                                     .toDouble();
    state.counters["messages"] = static_cast<double>(messages.records().size());
}
BENCHMARK(BM_ImportTenThousandProductsFromXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows inserted by one prepared statement in one transaction, from memory.
void BM_ImportTenThousandProductsPlainSql(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.removeImported();
        state.ResumeTiming();
        Db &db = s.data.db();
        Db::Transaction t(db);
        for (int r = 1; r <= kImported; ++r)
            db.exec(
                QStringLiteral("insert into cqproduct(FModelID,FClassID,FBianma,FXinghao,"
                               "FGuige,FUnit,FFactoryPrice,FIndex) values (?,2,?,?,?,'个',?,?)"),
                {100000 + r, QStringLiteral("IMP%1").arg(r), QStringLiteral("导入螺丝"),
                 QStringLiteral("M%1").arg(r), 10.5, r});
        t.commit();
    }
}
BENCHMARK(BM_ImportTenThousandProductsPlainSql)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
