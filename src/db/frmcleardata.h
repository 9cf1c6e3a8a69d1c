#pragma once
// TfrmClearData, clearing business data (administrators only): one button per group of tables
// (db/ClearData.h). Each asks first; a confirmed clear empties the whole group or, when a
// statement fails, nothing. A modal dialog of the main window.

#include <QDialog>

#include <map>

class QLabel;
class QPushButton;

namespace vorda {

struct ClearDataGroup;

class TfrmClearData : public QDialog {
    Q_OBJECT
public:
    explicit TfrmClearData(QWidget *parent = nullptr);

    // The click of a group's button: the question, then the clear with the button disabled.
    void clearClick(const ClearDataGroup &group);
    // The button of a group, by its name ("b1" … "bclearlog").
    QPushButton *groupButton(const QString &name) const;

    QLabel *lwarning = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::map<QString, QPushButton *> buttons_;
};

} // namespace vorda
