#pragma once
// The cell editors of the title settings dialog that the grid has no kind for: the colour list
// with a swatch per colour, and the check list of the font styles.

#include <QComboBox>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

namespace vorda {

class CheckListPopup;

// The sixteen colours by name, each with its swatch. The grid fills the names.
class TitleColorCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TitleColorCombo(QWidget *parent);
};

// A text naming the chosen items, picked from a drop-down check list. The text is kept as it
// came until an item is ticked or unticked; it then names the ticked items in list order,
// separated by ",".
class CheckListEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    CheckListEdit(const QStringList &items, QWidget *parent);

    QString text() const { return text_; }
    // Ticks the items the text names.
    void setText(const QString &text);

    bool isChecked(int item) const;
    void setChecked(int item, bool checked);
    void toggle(int item);

    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;
    QListWidget *list() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList items_;
    QString text_;
    CheckListPopup *popup_;
};

} // namespace vorda
