#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tunit_find;
}

// The find dialog: lists the rows of the current table whose chosen column matches a text into
// qryOpenDs, which the caller's grid shows. The current-list state is left as the caller set it.
class FindDialogForm : public QDialog
{
    Q_OBJECT
public:
    explicit FindDialogForm(QWidget *parent = nullptr);
    ~FindDialogForm() override;

    void fillColumnChoices();
    void selectColumnForCaption(int index);
    void searchRows(); // 查找
    void exitForm();   // 关闭

private:
    void warn(const QString &text);

    std::unique_ptr<Ui::Tunit_find> ui;
};

// Creates the find dialog over the current list, shows it modally and frees it.
int ShowFindDialog(QWidget *parent);
