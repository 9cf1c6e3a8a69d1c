/*
 * Lets the user edit the three ABC class limits and store them. The constructor builds one label,
 * edit and explanation row per kLimits entry, and showEvent fills the edits from SysParas on the
 * first show only. Return and Enter move focus instead of pressing a button. btnYESClick checks
 * all three texts, then calls SaveAbcLimits, and closes the dialog only when that save succeeds.
 */
#include "reports/frmmodabccalss.h"

#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/SysParas.h"
#include "reports/AbcReport.h"
#include "ui/Msg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

struct Limit {
    const char *name;    // objectName of the edit
    const char *caption; // label, and the field's name in the messages
    const char *meaning; // the explanation beside it
};

// The order here matches edA, edB and edC in the constructor and in btnYESClick, so index i names
// the same field in its label and in its messages.
const Limit kLimits[] = {
    {"edA", "A类", "占累计比列A%的归为A类(含A%)"},
    {"edB", "B类", "占累计比列A%~B%的归为B类(含B%)"},
    {"edC", "C类", "占累计比列B%~C%的归为C类(含C%) - 一般C项为100"},
};

} // namespace

TfrmMODABCCALSS::TfrmMODABCCALSS(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TfrmMODABCCALSS"));
    setWindowTitle(QStringLiteral("ABC分类设定"));
    auto *grid = new QGridLayout;
    // Pointers to the member fields let the loop store each new edit into edA, edB or edC.
    QLineEdit **edits[] = {&edA, &edB, &edC};
    for (int i = 0; i < 3; ++i) {
        const Limit &l = kLimits[i];
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(l.name));
        edit->setFixedWidth(80);
        *edits[i] = edit;
        grid->addWidget(new QLabel(QString::fromUtf8(l.caption) + QLatin1Char(':'), this), i, 0);
        grid->addWidget(edit, i, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(l.meaning), this), i, 2);
    }
    btnYES = new QPushButton(QStringLiteral("确定"), this);
    btnYES->setObjectName(QStringLiteral("btnYES"));
    btnNO = new QPushButton(QStringLiteral("取消"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));
    // With no default button, Return never clicks OK; keyPressEvent turns it into a move to the
    // next field.
    for (QPushButton *b : {btnYES, btnNO}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnYES);
    buttons->addWidget(btnNO);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addSpacing(8);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnYES, &QPushButton::clicked, this, &TfrmMODABCCALSS::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMODABCCALSS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring and reloading the limits happen once, so showing the dialog again keeps what was
    // typed.
    if (shown_)
        return;
    shown_ = true;
    if (QWidget *owner = parentWidget()) {
        const QRect g = owner->window()->frameGeometry();
        // Centres the dialog over the owner's top-level window frame.
        move(g.center() - rect().center());
    }
    FormShow();
}

void TfrmMODABCCALSS::FormShow()
{
    edA->setText(SysParas.ABC_A);
    edB->setText(SysParas.ABC_B);
    edC->setText(SysParas.ABC_C);
}

void TfrmMODABCCALSS::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmMODABCCALSS::btnYESClick()
{
    QLineEdit *const edits[] = {edA, edB, edC};
    for (int i = 0; i < 3; ++i) {
        if (edits[i]->text().trimmed().isEmpty()) {
            Msg::info(QStringLiteral("必须输入【%1】！").arg(QString::fromUtf8(kLimits[i].caption)),
                      this);
            edits[i]->setFocus();
            return;
        }
    }
    // Every field is checked for emptiness before any is parsed. For example, with A as "x" and B
    // empty, the message reports B as missing.
    for (int i = 0; i < 3; ++i) {
        if (!StrToFloatStrict(edits[i]->text().trimmed())) {
            Msg::info(QStringLiteral("【%1】输入错误！").arg(QString::fromUtf8(kLimits[i].caption)),
                      this);
            edits[i]->setFocus();
            return;
        }
    }
    try {
        SaveAbcLimits(frmData->db(), edA->text(), edB->text(), edC->text());
    } catch (const std::exception &e) {
        // A right withdrawn meanwhile, or the database refusing: the typed limits were fine.
        Msg::failure(e, this);
        // The dialog stays open after a failed save, so the user can retry or cancel.
        edA->setFocus();
        return;
    }
    accept();
}

} // namespace vorda
