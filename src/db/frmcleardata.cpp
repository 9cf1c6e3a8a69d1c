/*
 * Builds one button for each entry of ClearDataGroups(), three to a row, with a red warning and a
 * close button below. A click shows the group's question and warning. Only after a yes is that
 * group's button disabled and ClearData run on the shared database through RunUserAction. The
 * button is enabled again however that call ends. Buttons are kept by object name so that
 * clearClick can find the button of its group.
 */
#include "db/frmcleardata.h"

#include "base/DataModule.h"
#include "db/ClearData.h"
#include "db/frmuserdialogs.h"
#include "ui/Msg.h"
#include "ui/WindowRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace vorda {

TfrmClearData::TfrmClearData(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmClearData"));
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    setWindowTitle(QString::fromUtf8(kClearDataCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    int i = 0;
    // Three buttons to a row: the fifth group (i = 4) goes to row 1, column 1.
    for (const ClearDataGroup &g : ClearDataGroups()) {
        auto *b = new QPushButton(QString::fromUtf8(g.caption), this);
        b->setObjectName(QString::fromLatin1(g.button));
        // No button is auto-default, so Enter cannot press one; keyPressEvent turns Enter into a
        // focus move.
        b->setAutoDefault(false);
        b->setMinimumSize(190, 40);
        const ClearDataGroup *group = &g;
        // The lambda keeps the address of the group element, so that element must stay at the same
        // address for as long as the dialog lives.
        connect(b, &QPushButton::clicked, this, [this, group] { clearClick(*group); });
        buttons_[b->objectName()] = b;
        grid->addWidget(b, i / 3, i % 3);
        ++i;
    }

    lwarning = new QLabel(QStringLiteral("==以上操作不可逆，被清除后的数据不可恢复==\n"
                                         "==删除前，请再次确认是否有必要删除==\n"
                                         "==请谨慎进行以上操作=="),
                          this);
    lwarning->setObjectName(QStringLiteral("lwarning"));
    lwarning->setAlignment(Qt::AlignCenter);
    lwarning->setStyleSheet(QStringLiteral("color: #c00000;"));

    btnNO = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));
    btnNO->setAutoDefault(false);
    connect(btnNO, &QPushButton::clicked, this, &QDialog::reject);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(btnNO);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    layout->addLayout(grid);
    layout->addWidget(lwarning);
    layout->addLayout(closeRow);
    // The dialog is fixed at the size the finished layout asks for, so this call must come after
    // every widget has been added.
    setFixedSize(sizeHint());
}

QPushButton *TfrmClearData::groupButton(const QString &name) const
{
    const auto it = buttons_.find(name);
    // Returns nullptr for a name that no button was created with.
    return it == buttons_.end() ? nullptr : it->second;
}

void TfrmClearData::clearClick(const ClearDataGroup &group)
{
    const QString question =
        QString::fromUtf8(group.question) + QLatin1Char('\n') + QString::fromUtf8(group.warning);
    if (!Msg::ask(question, this))
        return;
    QPushButton *b = groupButton(QString::fromLatin1(group.button));
    if (b)
        b->setEnabled(false);
    // The guard also runs when RunUserAction throws, so the button does not stay disabled after a
    // failed clear.
    const auto enable = qScopeGuard([b] {
        if (b)
            b->setEnabled(true);
    });
    RunUserAction(this, [&] { ClearData(frmData->db(), group); });
}

void TfrmClearData::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on, as in every dialog: it must never clear a group by accident.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vorda
