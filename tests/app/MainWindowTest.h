#pragma once
// A fixture for main-window tests: a freshly created database on the engine under test, held by
// the data module as the program holds it, a temporary program folder, a logged-in user, and
// modal windows that are recorded instead of waited on.

#include "TestDb.h"

#include "app/frmmain2.h"
#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "ui/Msg.h"
#include "ui/WindowRegistry.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

namespace vorda::test {

class MainWindowTest : public LoggedInDbTest {
protected:
    void SetUp() override
    {
        // No message box may ever wait in a test; cases that look at messages open their own.
        unexpectedMessages = std::make_unique<Msg::Script>();
        LoggedInDbTest::SetUp();
        if (!db->isPg())
            data.DBFilePath = database->description();

        previousRunner_ = TfrmMain2::modalRunner();
        TfrmMain2::modalRunner() = [this](QDialog &dialog) {
            shownModal << dialog.objectName();
            if (onModal)
                onModal(dialog);
        };
    }

    void TearDown() override
    {
        main.reset();
        for (const QString &name : registered_)
            UnregisterWindow(name);
        TfrmMain2::modalRunner() = previousRunner_;
        LoggedInDbTest::TearDown();
        for (const Msg::Record &r : unexpectedMessages->records())
            ADD_FAILURE() << "unexpected message: " << r.text.toStdString();
        unexpectedMessages.reset();
    }

    // A user who is no administrator, with the given rights.
    void addUser(const QString &name, std::initializer_list<int> rights)
    {
        db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,"
                                "FIfAdmin) values(?,?,?,1,0)"),
                 {name, name, QString()});
        const QString id =
            db->scalarText(QStringLiteral("select FUserID from cq_user where FUserName=?"), {name});
        for (int right : rights)
            db->exec(QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) "
                                    "values(?,?)"),
                     {id.toLongLong(), right});
    }

    // A stand-in window for a form class: a dialog for the modal ways, a widget for MDI.
    void registerModal(const QString &formClass)
    {
        RegisterModalWindow(formClass, [formClass] {
            auto *d = new QDialog;
            d->setObjectName(formClass);
            return d;
        });
        registered_ << formClass;
    }
    void registerMdi(const QString &formClass)
    {
        RegisterMdiWindow(formClass, [formClass] {
            auto *w = new QWidget;
            w->setObjectName(formClass);
            w->setWindowTitle(formClass);
            return w;
        });
        registered_ << formClass;
    }
    void registerAllFunctions()
    {
        for (const FunctionDef &def : FunctionTable()) {
            if (registered_.contains(def.formClass))
                continue;
            if (def.isModal())
                registerModal(def.formClass);
            else
                registerMdi(def.formClass);
        }
    }
    void track(const QString &name) { registered_ << name; }

    std::unique_ptr<TfrmMain2> &makeMain()
    {
        main = std::make_unique<TfrmMain2>();
        return main;
    }

    int logCount(const QString &module, const QString &action)
    {
        return db
            ->scalar(QStringLiteral("select count(*) from piOperation where FModule=? and "
                                    "FFunction=?"),
                     {module, action})
            .toInt();
    }
    int logCount()
    {
        return db->scalar(QStringLiteral("select count(*) from piOperation")).toInt();
    }

    std::unique_ptr<Msg::Script> unexpectedMessages;
    std::unique_ptr<TfrmMain2> main;
    QStringList shownModal;
    std::function<void(QDialog &)> onModal;

private:
    std::function<void(QDialog &)> previousRunner_;
    QStringList registered_;
};

} // namespace vorda::test
