#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFm_about;
}

// The About box: the product, the version text and the installation's contact lines.
class TFm_about : public QDialog
{
    Q_OBJECT
public:
    explicit TFm_about(QWidget *parent = nullptr);
    ~TFm_about() override;

    // Sets the version and contact lines from the shared state.
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFm_about> ui;
};
