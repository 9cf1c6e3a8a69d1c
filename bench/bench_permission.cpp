// The rights test on the three-year history: CheckPermission reads the user's row and the one
// right asked for at every call, so a right withdrawn on another workstation counts at once.
// Each call must stay far below a millisecond; BM_PlainSqlCheck runs the same statement
// without the routine, for the ratio.
//
// Run: bench_permission [--benchmark_filter=...]  (VORDA_BENCH_HISTORY: a history to reuse)

#include "BenchSupport.h"
#include "GenHistory.h"
#include "base/Permission.h"

#include <benchmark/benchmark.h>

using namespace vorda;

namespace {

// A clerk holding every right of every module, as a well-trusted user does.
struct Clerk {
    TfrmData data;
    qint64 id = 0;
    Clerk()
    {
        OpenHistory(data);
        Db &db = data.db();
        Db::Transaction t(db);
        db.exec(QStringLiteral("delete from cq_user where FUserName='bench-clerk'"));
        db.exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,"
                               "FIfAdmin,FDescription) values ('b','bench-clerk','',1,0,'')"));
        id = db.scalar(QStringLiteral("select FUserID from cq_user where FUserName='bench-clerk'"))
                 .toLongLong();
        db.exec(QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) "
                               "select ?,FPerssionID from cq_ModulePermission"),
                {id});
        t.commit();
        SysParas.UserID = QString::number(id);
        SysParas.IfAdmin = QStringLiteral("0");
    }
};

Clerk &clerk()
{
    static Clerk c;
    return c;
}

void BM_CheckPermission(benchmark::State &state)
{
    clerk();
    int granted = 0;
    for (auto _ : state) {
        granted += CheckPermission(110210) ? 1 : 0; // held
        granted += CheckPermission(999999) ? 1 : 0; // no such right
    }
    benchmark::DoNotOptimize(granted);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CheckPermission)->Unit(benchmark::kMicrosecond);

void BM_PlainSqlCheck(benchmark::State &state)
{
    Db &db = clerk().data.db();
    const qint64 id = clerk().id;
    int granted = 0;
    for (auto _ : state)
        for (int right : {110210, 999999}) {
            Query q = db.query(QStringLiteral("select 1 from cq_UserPermission where FUserID=? "
                                              "and FPermissionID=?"),
                               {id, right});
            granted += q.next() ? 1 : 0;
        }
    benchmark::DoNotOptimize(granted);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PlainSqlCheck)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithCoreApplication(argc, argv);
}
