#pragma once

#include "shell/pagesetupchanges.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;

namespace Ui {
class PageSetupForm;
}

// The page set-up form: shows or hides the main fields of the weighing screen in both layout stores,
// sets their font size and names the six spare fields. Changes show when the screen is next opened.
class PageSetupForm : public QDialog
{
    Q_OBJECT
public:
    explicit PageSetupForm(QWidget *parent = nullptr);
    ~PageSetupForm() override;

    void loadPageSetup();
    void savePageSetup(); // 确认
    void cancel();        // 取消

    QCheckBox *showBox(int group) const;
    QCheckBox *focusBox(int group) const;
    QLineEdit *spareEdit(int n) const; // 1..6

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::PageSetupForm> ui;
};

// Creates the page set-up form, shows it modally and frees it.
int ShowPageSetup(QWidget *parent);
