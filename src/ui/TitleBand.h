#pragma once
// The header bands of the query windows (bill lists, stock queries): the bands lie one above the
// other in one header widget, and the title picture covers the whole header, each band painting
// its own slice of it. The shipped band picture is widened to the header by continuing its edge;
// the user's own picture (resource/querytop.jpg under the program folder) is stretched over it.

#include <QPixmap>
#include <QWidget>

#include <initializer_list>

namespace vorda {

class TitleBand : public QWidget {
public:
    using QWidget::QWidget;
    void setPicture(const QPixmap &picture, bool shipped);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap picture_;
    QPixmap scaled_;
    bool shipped_ = false;
};

// The user's title picture of the query windows.
QString QueryTitlePicturePath();

// The user's picture, when it exists and is a picture, else the shipped one, on every band.
void LoadQueryTitlePicture(std::initializer_list<QWidget *> bands);

} // namespace vorda
