// The product browser on a large catalogue: a keyword search over 50,000 products and listing a
// category of 20,000 products, each through the window's own path (statement, query, grid fill),
// beside the plain SQL that reads the same rows, so the program's share shows as a ratio.
//
// Run: bench_products [--benchmark_filter=...]. SQLite file in a temporary folder.

#include "BenchSupport.h"

#include "base/DataModule.h"
#include "base/Db.h"
#include "base/SysParas.h"
#include "db/Schema.h"
#include "masterdata/MasterList.h"
#include "masterdata/frmproduct.h"
#include "ui/ClassTree.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;

namespace {

constexpr int kProducts = 50000;
constexpr int kBigCategory = 20000; // products of category 10

const char *const kKinds[] = {"螺丝", "螺母", "垫片", "扳手", "钳子", "开关", "插座",
                              "电线", "灯泡", "水管", "阀门", "胶带", "油漆", "刷子",
                              "铰链", "锁具", "钉子", "锯条", "钻头", "砂纸", "手套",
                              "口罩", "梯子", "推车", "电池"};
const char *const kMaterials[] = {"不锈钢", "碳钢", "铜", "铝合金", "塑料", "尼龙", "镀锌", "黄铜"};

struct Catalogue {
    QTemporaryDir dir;
    TfrmData data;
    // Left to the end of the process, as the program's windows are: it lives past the
    // application object that the shared main owns.
    TfrmProduct *window = nullptr;

    Catalogue()
    {
        auto db = Db::openSqliteFile(QDir(dir.path()).filePath(QStringLiteral("bench.db")));
        CreateDatabase(*db);
        Db::Transaction t(*db);
        // The product list keeps the layout a new database ships.
        db->exec(QStringLiteral("delete from cqproductclass"));
        db->exec(QStringLiteral("insert into cqproductclass(FClassID,FParentID,FName,FIndex) "
                                "values (1,0,'五金',1),(2,0,'电器',2)"));
        for (int c = 10; c < 40; ++c)
            db->exec(QStringLiteral("insert into cqproductclass(FClassID,FParentID,FName,FIndex) "
                                    "values (?,?,?,?)"),
                     {c, c < 25 ? 1 : 2, QStringLiteral("分类%1").arg(c), c});
        for (int i = 1; i <= kProducts; ++i) {
            const int kind = i % 25;
            const int classId = i <= kBigCategory ? 10 : 11 + i % 29;
            db->exec(QStringLiteral("insert into cqproduct(FModelID,FClassID,FBianma,ftiaoma,FName,"
                                    "FXinghao,FXINGHAOPYM,FGuige,FUnit,FUnit2,FFactoryPrice,"
                                    "FSalePrice1,FSalePrice2,FCBPrice,FWeight,FMinStock,FMaxStock,"
                                    "FJIANQTY,FMemo1,FHide,FIndex) values (?,?,?,?,?,?,?,?,?,?,?,?,"
                                    "?,?,?,?,?,?,?,0,?)"),
                     {i,
                      classId,
                      QStringLiteral("CP%1").arg(i, 6, 10, QLatin1Char('0')),
                      QStringLiteral("69%1").arg(100000000 + i),
                      QString::fromUtf8(kMaterials[i % 8]) + QString::fromUtf8(kKinds[kind]),
                      QString::fromUtf8(kKinds[kind]) + QString::number(i % 40),
                      QStringLiteral("LS"),
                      QStringLiteral("M%1*%2").arg(3 + i % 20).arg(10 + i % 90),
                      QStringLiteral("个"),
                      QStringLiteral("箱"),
                      10.0 + i % 100,
                      12.5 + i % 100,
                      13.0 + i % 50,
                      8.0 + i % 30,
                      0.25,
                      -1,
                      -1,
                      20,
                      QStringLiteral("备注"),
                      i});
        }
        t.commit();
        data.setConnection(std::move(db));
        data.LoginOK = true;
        frmData = &data;
        SysParas.IfAdmin = QStringLiteral("1");
        // Rights are read from the user's row at every check.
        SysParas.UserID = data.db().scalarText(
            QStringLiteral("select FUserID from cq_user where FIfAdmin=1 order by FUserID"));

        window = new TfrmProduct;
        window->resize(1200, 700);
        window->show(); // opens with the first major category
    }

    QTreeWidgetItem *bigCategory() const
    {
        QTreeWidgetItemIterator it(window->tree);
        for (; *it; ++it)
            if (ClassTreeNodeData(*it).FClassID == 10)
                return *it;
        return nullptr;
    }
};

Catalogue &catalogue()
{
    static Catalogue c;
    return c;
}

void readAll(Db &db, const ListStatement &s, benchmark::State &state)
{
    Query q = db.query(s.sql, s.params);
    qint64 rows = 0;
    qint64 chars = 0;
    const int fields = q.fieldCount();
    while (q.next()) {
        ++rows;
        for (int f = 0; f < fields; ++f)
            chars += q.text(f).size();
    }
    benchmark::DoNotOptimize(chars);
    state.counters["rows"] = static_cast<double>(rows);
}

// Two words as users type them: some hundreds of the 50,000 products hold both.
const char *const kWords = "螺丝 M8";
// One word most products hold: the fill dominates.
const char *const kBroadWord = "钢";

void searchThroughTheWindow(benchmark::State &state, const char *words)
{
    Catalogue &c = catalogue();
    for (auto _ : state) {
        c.window->edsearch->setText(QString::fromUtf8(words));
        c.window->search();
        QApplication::processEvents(); // the one repaint after the fill
    }
    state.counters["rows"] = c.window->advgrid->lastDataRow();
}

void BM_ProductSearchTwoWords(benchmark::State &state)
{
    searchThroughTheWindow(state, kWords);
}
BENCHMARK(BM_ProductSearchTwoWords)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ProductSearchTwoWordsPlainSql(benchmark::State &state)
{
    Db &db = frmData ? frmData->db() : catalogue().data.db();
    const ListStatement s = *MasterSearchSql(db, ProductListSource(), QString::fromUtf8(kWords));
    for (auto _ : state)
        readAll(db, s, state);
}
BENCHMARK(BM_ProductSearchTwoWordsPlainSql)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ProductSearchBroadWord(benchmark::State &state)
{
    searchThroughTheWindow(state, kBroadWord);
}
BENCHMARK(BM_ProductSearchBroadWord)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProductSearchBroadWordPlainSql(benchmark::State &state)
{
    Db &db = catalogue().data.db();
    const ListStatement s =
        *MasterSearchSql(db, ProductListSource(), QString::fromUtf8(kBroadWord));
    for (auto _ : state)
        readAll(db, s, state);
}
BENCHMARK(BM_ProductSearchBroadWordPlainSql)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProductListCategoryOf20000(benchmark::State &state)
{
    Catalogue &c = catalogue();
    c.window->edsearch->clear();
    c.window->tree->setCurrentItem(c.bigCategory());
    for (auto _ : state) {
        c.window->listNode();
        QApplication::processEvents();
    }
    state.counters["rows"] = c.window->advgrid->lastDataRow();
}
BENCHMARK(BM_ProductListCategoryOf20000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProductListCategoryOf20000PlainSql(benchmark::State &state)
{
    Db &db = catalogue().data.db();
    const ListStatement s = MasterNodeListSql(db, ProductListSource(), 10);
    for (auto _ : state)
        readAll(db, s, state);
}
BENCHMARK(BM_ProductListCategoryOf20000PlainSql)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
