#pragma once
// What the grid settings and title settings dialogs share: the frame (one grid across the top,
// a strip of buttons below, fixed size, Enter moving the focus on), the save that reports and
// closes, and the opener that lets administrators only in. Also the frame of the small editors
// of one record that the settings windows open.

#include <QDialog>

#include <functional>
#include <memory>

class QFormLayout;
class QHBoxLayout;
class QPushButton;

namespace vorda {

class DataGrid;

// Shows the dialog `make` creates, modally (through ModalDialogs), after CheckPermission(0):
// when that refuses, shows the refusal text (information icon) instead and returns false. A
// failure of the check itself is reported and returns false. The dialog is freed afterwards.
bool OpenAdministratorDialog(QWidget *parent,
                             const std::function<std::unique_ptr<QDialog>()> &make);

// Labelled fields over "确定" (btnYES) and "取消" (btnNO) at the bottom right; the caller adds
// the fields to `form`. Enter never presses either button.
struct RecordEditorFrame {
    QFormLayout *form;
    QPushButton *btnYES;
    QPushButton *btnNO;
};
RecordEditorFrame BuildRecordEditorFrame(QDialog &dialog);

class TSettingGridDialog : public QDialog {
    Q_OBJECT
public:
    virtual void FormShow() = 0;
    // A double-click on the form outside the grid.
    virtual void FormDblClick() = 0;

    DataGrid *advgrid = nullptr;
    QPushButton *btnsave = nullptr;
    QPushButton *btncancel = nullptr;

protected:
    // A fixed client area of width × height; the grid takes gridHeight of it.
    TSettingGridDialog(QWidget *parent, const char *objectName, const QString &caption, int width,
                       int height, int gridHeight);

    // The strip the buttons sit in, for further buttons (left of 保存).
    QHBoxLayout *buttonStrip() const { return strip_; }
    // Runs a save with btnsave disabled: on success shows `doneText` and closes the dialog; a
    // failure is reported and the dialog stays open. btnsave is enabled again either way.
    void runSave(const std::function<void()> &save, const QString &doneText);
    // Loads the rows, reporting a failure (the grid then offers nothing to save).
    void runLoad(const std::function<void()> &load);

    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QHBoxLayout *strip_ = nullptr;
};

} // namespace vorda
