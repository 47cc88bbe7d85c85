#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutForm;
}

// The About box: the product, the version text and the installation's contact lines.
class AboutForm : public QDialog
{
    Q_OBJECT
public:
    explicit AboutForm(QWidget *parent = nullptr);
    ~AboutForm() override;

    // Sets the version and contact lines from the shared state.
    void showVersionAndContacts();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::AboutForm> ui;
};
