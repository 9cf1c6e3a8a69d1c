#pragma once
// A label that answers a click, as the links and closing texts of the small information windows
// do. It takes the mouse press for itself, so the click does not reach the window underneath.

#include <QLabel>

namespace vorda {

class ClickLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickLabel(QWidget *parent = nullptr) : QLabel(parent) {}
    ClickLabel(const QString &text, QWidget *parent = nullptr) : QLabel(text, parent) {}

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace vorda
