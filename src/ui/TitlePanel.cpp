/*
 * Makes a list window's title panel as a QLabel whose text is the caption; the stylesheet selects
 * the label by its object name "ptitle", so renaming it drops the colours and the border.
 */
#include "ui/TitlePanel.h"

#include <QLabel>

namespace vorda {

QLabel *MakeListTitlePanel(const QString &caption, QWidget *parent)
{
    auto *title = new QLabel(caption, parent);
    title->setObjectName(QStringLiteral("ptitle"));
    title->setStyleSheet(QStringLiteral(
        "#ptitle { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f6f9, "
        "stop:1 #dfe4ec); border-bottom: 1px solid #b9c2cf; color: #1c3b6e; }"));
    title->setFixedHeight(44);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    title->setFont(big);
    return title;
}

} // namespace vorda
