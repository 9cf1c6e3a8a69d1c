// A workstation that only uploads print templates, as a separate process the crash test kills at
// random moments:
//
//   vorda_templateprobe upload-loop DB   uploads new versions of the template "送货单" until
//                                        killed; prints "ready", then "uploaded N" after each
//
// DB is a SQLite file or a PostgreSQL description; the program folder is VORDA_HOME. Every version
// is a whole template of some hundred kilobytes whose items all carry its number, so a checker
// can tell a whole version from a mix of two.
#include "base/Db.h"
#include "base/SysParas.h"
#include "printing/ReportTemplate.h"
#include "printing/TemplateStore.h"
#include "support/ProbeOutput.h"

#include <QCoreApplication>

using namespace vorda;

namespace {

QByteArray version(int n)
{
    ReportTemplate t;
    t.pageHeader.height = 10;
    for (int i = 0; i < 2000; ++i) {
        ReportItem item;
        item.type = ReportItemType::Text;
        item.text = QStringLiteral("版本%1").arg(n);
        item.y = i % 50;
        item.width = 30;
        item.height = 5;
        t.pageHeader.items.push_back(item);
    }
    return WriteReportTemplate(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args[1] != QLatin1String("upload-loop"))
        return 2;
    try {
        auto db = Db::open(args[2]);
        // Templates are the administrator's to write: the probe saves as the administrator.
        SysParas.UserName = QStringLiteral("系统管理员");
        SysParas.UserID = db->scalarText(
            QStringLiteral("select FUserID from cq_user where FUserName=?"), {SysParas.UserName});
        test::say(QStringLiteral("ready"));
        for (int n = 1;; ++n) {
            const QString failure =
                UploadTemplate(*db, QStringLiteral("送货单"), version(n), QStringLiteral("v.grf"),
                               QStringLiteral("上传打印模板"));
            test::say(failure.isEmpty() ? QStringLiteral("uploaded %1").arg(n)
                                        : QStringLiteral("fail ") + failure);
        }
    } catch (const std::exception &e) {
        test::say(QStringLiteral("fail ") + QString::fromUtf8(e.what()));
        return 1;
    }
}
