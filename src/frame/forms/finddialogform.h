#pragma once

#include "platform/windowedlistmodel.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class FindDialogForm;
}

// The find dialog: lists the rows of the caller's table whose chosen column matches a text into the
// caller's list model, which its grid shows. The caller's source is left as it was.
class FindDialogForm : public QDialog
{
    Q_OBJECT
public:
    FindDialogForm(const ListSource &source, WindowedListModel *list, QWidget *parent = nullptr);
    ~FindDialogForm() override;

    void fillColumnChoices();
    void selectColumnForCaption(int index);
    void searchRows(); // 查找
    void exitForm();   // 关闭

private:
    void warn(const QString &text);

    std::unique_ptr<Ui::FindDialogForm> ui;
    ListSource m_source;
    QPointer<WindowedListModel> m_list;
};

// Creates the find dialog over the caller's list, shows it modally and frees it.
int ShowFindDialog(QWidget *parent, const ListSource &source, WindowedListModel *list);
