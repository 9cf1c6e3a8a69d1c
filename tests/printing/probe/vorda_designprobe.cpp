// An administrator saving a print template in the designer again and again, as a separate process
// the designer crash test kills at random moments:
//
//   vorda_designprobe save-loop DB   opens the stored template "送货单" in the designer and saves
//                                    a new version with each 保存模板 until killed; prints
//                                    "ready", then "saved N" after each
//
// DB is a SQLite file or a PostgreSQL description; the program folder is VORDA_HOME. Each version
// gives every text item of the page header its number, so a checker can tell a whole version from
// a mix of two.
#include "base/Db.h"
#include "base/SysParas.h"
#include "printing/TemplateStore.h"
#include "printing/frmReportDesign.h"
#include "printing/ui_ReportDesigner.h"
#include "support/ProbeOutput.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QPushButton>

using namespace vorda;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args[1] != QLatin1String("save-loop"))
        return 2;
    try {
        auto db = Db::open(args[2]);
        // Templates are the administrator's to write: the probe saves as the administrator.
        SysParas.UserName = QStringLiteral("系统管理员");
        SysParas.UserID = db->scalarText(
            QStringLiteral("select FUserID from cq_user where FUserName=?"), {SysParas.UserName});
        Msg::Script messages;
        const QString name = QStringLiteral("送货单");
        if (FetchTemplate(*db, name).result != TemplateFetch::Ready) {
            test::say(QStringLiteral("fail no template"));
            return 1;
        }
        TReportDesignForm form(*db, name, 103);
        if (const QString problem = form.LoadTemplate(); !problem.isEmpty()) {
            test::say(QStringLiteral("fail ") + problem);
            return 1;
        }
        test::say(QStringLiteral("ready"));
        for (int n = 1;; ++n) {
            form.myGRDesigner->edit([n](ReportTemplate &t) {
                for (ReportItem &item : t.pageHeader.items)
                    item.text = QStringLiteral("版本%1").arg(n);
            });
            form.btnSave->click();
            test::say(messages.records().empty() ? QStringLiteral("saved %1").arg(n)
                                                 : QStringLiteral("fail ") + messages.lastText());
        }
    } catch (const std::exception &e) {
        test::say(QStringLiteral("fail ") + QString::fromUtf8(e.what()));
        return 1;
    }
}
