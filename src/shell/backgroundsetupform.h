#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class BackgroundSetupForm;
}

// Background set-up: chooses the background window's picture from the folder Imagesbf.
class BackgroundSetupForm : public QDialog
{
    Q_OBJECT
public:
    explicit BackgroundSetupForm(QWidget *parent = nullptr);
    ~BackgroundSetupForm() override;

    void previewPicture(int row);
    void applyBackground(); // 确 定
    void exitForm();        // 关闭

private:
    std::unique_ptr<Ui::BackgroundSetupForm> ui;
};
