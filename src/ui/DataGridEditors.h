#pragma once
// The cell editors of a DataGrid and its multi-column drop-down. Used by DataGrid only.

#include <QAbstractTableModel>
#include <QFrame>
#include <QPointer>
#include <QStyledItemDelegate>

#include <vector>

class QLineEdit;
class QTableView;
class QToolButton;

namespace vorda {

class DataGrid;

// Text with an ellipsis button.
class DataGridEllipsisEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    explicit DataGridEllipsisEdit(QWidget *parent);
    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return edit_; }
    QToolButton *button() const { return button_; }

signals:
    void buttonClicked();

private:
    QLineEdit *edit_;
    QToolButton *button_;
};

class DataGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DataGridDelegate(DataGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // A tick box's whole cell is its target: a click anywhere in the cell ticks or unticks it,
    // not only a click on the small box itself.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The view lets an editor go: it, and every part of it, stops reporting to the delegate.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    // Stores the editor's text and closes it, as Enter does.
    void finish(QWidget *editor);
    // The editor and its parts report nothing more to the delegate (the view, when it lets an
    // editor go, stops only the editor itself).
    void release(QWidget *editor) const;
    // The text an editor holds.
    static QString editorText(QWidget *editor);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QWidget *topEditor(QObject *object) const;
    DataGrid *grid_;
    mutable bool storing_ = false;
};

class DataGridDropDownModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridDropDownModel(DataGrid *grid, QObject *parent);
    void setRows(std::vector<int> items);
    int itemAt(int row) const { return row >= 0 && row < int(items_.size()) ? items_[row] : -1; }
    int rowOf(int item) const;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset();

private:
    DataGrid *grid_;
    std::vector<int> items_;
};

// The list below a drop-down cell. It never takes the focus: the cell editor keeps it, and
// Up, Down, Page Up, Page Down, Enter and Escape typed there steer the list.
class DataGridDropDown : public QFrame {
    Q_OBJECT
public:
    explicit DataGridDropDown(DataGrid *grid);
    void attach(QLineEdit *edit);
    void detach();
    void open();
    bool isOpen() const { return isVisible(); }
    void filter(const QString &text);
    void moveSelection(int delta);
    QTableView *view() const { return view_; }

signals:
    void picked();

private:
    void select(int row);
    DataGrid *grid_;
    QTableView *view_;
    DataGridDropDownModel *model_;
    QPointer<QLineEdit> edit_;
};

} // namespace vorda
