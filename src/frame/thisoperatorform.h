#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmThisOperator;
}

// The logged-in operator changes the own name and password after giving the current password.
class TfrmThisOperator : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmThisOperator(QWidget *parent = nullptr);
    ~TfrmThisOperator() override;

    void Button1Click(); // 确认

private:
    void warn(const QString &text, QWidget *focus);

    std::unique_ptr<Ui::TfrmThisOperator> ui;
};
