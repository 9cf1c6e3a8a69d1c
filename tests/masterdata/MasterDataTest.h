#pragma once
// A fixture for the master-data windows: the main-window fixture's database (either engine, with
// the product list's layout rows a new database ships), data module, program folder and
// logged-in administrator; modal dialogs handed to onModal; helpers that file categories and
// products.

#include "app/MainWindowTest.h"

#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <type_traits>

namespace vorda::test {

class MasterDataTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const char *t : {"cqproductclass", "cqproduct", "picuslink", "piperlink", "cqunit",
                              "cqstock", "cqstockplace", "cqcolor", "cqpack", "cqdepartment"})
            db->exec(QStringLiteral("delete from ") + QLatin1String(t));
        // Dialogs a window opens go to the test's handler, never wait.
        dialogs = std::make_unique<ModalDialogs::Script>([this](QDialog &dialog) {
            shownModal << dialog.objectName();
            if (onModal)
                onModal(dialog);
        });
    }

    void TearDown() override
    {
        dialogs.reset();
        MainWindowTest::TearDown();
    }

    void gridRow(const QString &key, const QString &field, const QString &caption, int width,
                 int index, int align)
    {
        db->exec(QStringLiteral("insert into picxGridsetting(ftablename,ffieldname,fshowname,"
                                "FStr1,fwidth,FCOLID,findex,falign) values (?,?,?,?,?,?,?,?)"),
                 {key, field, caption, caption, width, index, index, align});
    }

    void productClass(int id, int parent, const QString &name, int index = 1, int hide = 0)
    {
        db->exec(QStringLiteral("insert into cqproductclass(FClassID,FParentID,FName,FIndex,"
                                "FHide) values (?,?,?,?,?)"),
                 {id, parent, name, index, hide});
    }

    struct P {
        int id;
        int classId;
        QString name;  // FXinghao
        QString guige; // FGuige
        QString descr; // FName
        QString code = QString();
        QString barcode = QString();
        int index = 0;
        int hide = 0;
    };
    void product(const P &p)
    {
        db->exec(QStringLiteral("insert into cqproduct(FModelID,FClassID,FXinghao,FGuige,FName,"
                                "FBianma,ftiaoma,FUnit,FIndex,FHide) values (?,?,?,?,?,?,?,?,?,?)"),
                 {p.id, p.classId, p.name, p.guige, p.descr, p.code, p.barcode,
                  QStringLiteral("个"), p.index ? p.index : p.id, p.hide});
    }

    std::unique_ptr<ModalDialogs::Script> dialogs;

    int count(const QString &sql, const Params &params = {})
    {
        return db->scalar(sql, params).toInt();
    }

    // Column c of every data row of a grid.
    static QStringList column(const DataGrid &grid, int c)
    {
        QStringList out;
        for (int r = 1; r <= grid.lastDataRow(); ++r)
            out << grid.cells(c, r);
        return out;
    }

    // Types like a user: ASCII by keys, Chinese as the input method commits it.
    static void typeInto(QWidget *w, const QString &text)
    {
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->clear();
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(w, c.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(w, &commit);
            }
        }
    }
};

static_assert(std::is_base_of_v<SchemaDbTest, MasterDataTest>);

} // namespace vorda::test
