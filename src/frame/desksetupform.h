#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tfmdesk;
}

// Background set-up: chooses the background window's picture from the folder Imagesbf.
class Tfmdesk : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmdesk(QWidget *parent = nullptr);
    ~Tfmdesk() override;

    void FileListBox1Click(int row);
    void Button1Click(); // 确 定
    void BitBtn1Click(); // 关闭

private:
    std::unique_ptr<Ui::Tfmdesk> ui;
};
