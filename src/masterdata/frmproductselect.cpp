/*
 * Wraps a picker-mode TfrmProduct in a modal dialog. The dialog adds an exit button to the
 * browser's title bar and forwards the browser's WM_ADDPRODUCT as its own signal.
 */
#include "masterdata/frmproductselect.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

// l_Select and l_SQLSTR are references into browser_, so browser_ must already be built when they
// are bound.
TfrmProductSelect::TfrmProductSelect(QWidget *parent)
    : QDialog(parent), browser_(new TfrmProduct(this, TfrmProduct::Mode::Picker)),
      l_Select(browser_->l_Select), l_SQLSTR(browser_->l_SQLSTR)
{
    setObjectName(QStringLiteral("TfrmProductSelect"));
    setWindowTitle(QStringLiteral("产品库"));
    setSizeGripEnabled(true);
    resize(900, 600);

    sbexit = new QToolButton(browser_->ptitle);
    sbexit->setObjectName(QStringLiteral("sbexit"));
    sbexit->setText(QStringLiteral("退出"));
    sbexit->setAutoRaise(true);
    sbexit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sbexit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // The exit button is added to the title only when the title's layout is a QHBoxLayout.
    if (auto *buttons = qobject_cast<QHBoxLayout *>(browser_->ptitle->layout()))
        buttons->addWidget(sbexit);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(browser_);

    connect(browser_, &TfrmProduct::WM_ADDPRODUCT, this, &TfrmProductSelect::WM_ADDPRODUCT);
    connect(sbexit, &QToolButton::clicked, this, &QDialog::close);
}

void TfrmProductSelect::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the picker only from the list (its own handler), and Enter confirms nothing.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace vorda
