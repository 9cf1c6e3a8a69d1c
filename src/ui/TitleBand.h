#pragma once
// The header bands of the query windows (bill lists, stock queries): the bands lie one above the
// other in one header widget, and the title picture covers the whole header, each band painting
// its own slice of it. The shipped band picture is widened to the header by continuing its edge;
// the user's own picture (resource/querytop.jpg under the program folder) is stretched over it.

#include <QPixmap>
#include <QWidget>

#include <initializer_list>

class QLabel;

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

// The header of a query window: the bands aptitle (34 pixels, the caption large and bold at the
// left, named `captionName`), aptitle2 (38 pixels, for the search fields) and aptitle3 (4 pixels),
// one above the other in a widget "pheader" of `parent`, which is returned.
struct TitleBands {
    QWidget *header = nullptr;
    QWidget *aptitle = nullptr;
    QWidget *aptitle2 = nullptr;
    QWidget *aptitle3 = nullptr;
    QLabel *caption = nullptr;
};
TitleBands NewTitleBands(QWidget *parent, const QString &captionName, const QString &caption);

// The user's title picture of the query windows.
QString QueryTitlePicturePath();

// The user's picture, when it exists and is a picture, else the shipped one, on every band.
void LoadQueryTitlePicture(std::initializer_list<QWidget *> bands);

} // namespace vorda
