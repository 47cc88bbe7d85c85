/*
 * Lets the operator preview a picture from the background folder, picked from the list or typed as
 * a path, and apply it to the background window. The list is filled once when the dialog is built.
 * Choosing a row loads that file and puts its path into the edit. The confirm button loads
 * whatever path the edit holds and shows it. It stores the file name in the setting row only when
 * the file sits directly in that folder.
 */
#include "frame/desksetupform.h"

#include "ui_desksetupform.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/workflowform.h"
#include "platform/apperror.h"
#include "platform/messagelayer.h"

#include <QDir>
#include <QFileInfo>

Tfmdesk::Tfmdesk(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ui(std::make_unique<Ui::Tfmdesk>())
{
    ui->setupUi(this);
    if (parent)
        move(parent->geometry().center() - rect().center());
    connect(ui->FileListBox1, &QListWidget::currentRowChanged, this, &Tfmdesk::FileListBox1Click);
    connect(ui->Button1, &QPushButton::clicked, this, &Tfmdesk::Button1Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfmdesk::BitBtn1Click);
    // Hidden and system entries are listed too, in the order the directory returns them.
    const QStringList entries = QDir(BackgroundFolder())
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                               QDir::Unsorted);
    // Signals are blocked while the list is filled, so filling it triggers no preview.
    QSignalBlocker quiet(ui->FileListBox1);
    ui->FileListBox1->addItems(entries);
}

Tfmdesk::~Tfmdesk() = default;

void Tfmdesk::FileListBox1Click(int row)
{
    // A row of -1 arrives when the list loses its current item; it and any row past the end are
    // ignored.
    if (row < 0 || row >= ui->FileListBox1->count())
        return;
    const QString path = BackgroundFile(ui->FileListBox1->item(row)->text());
    QString error;
    const QImage image = LoadPictureFile(path, &error);
    if (image.isNull()) {
        ReportPictureError(this, error);
        return;
    }
    ui->Image1->setPixmap(QPixmap::fromImage(image));
    ui->Edit1->setText(path);
}

void Tfmdesk::Button1Click()
{
    const QString path = ui->Edit1->text();
    QString error;
    const QImage image = LoadPictureFile(path, &error);
    if (image.isNull()) {
        ReportPictureError(this, error);
        return;
    }
    if (TFrmWorkFlow *background = FrmWorkFlow())
        background->setPicture(image);

    // The setting holds a name in Imagesbf; what it stores is the picture now shown, whether it was
    // chosen in the list or typed.
    const QFileInfo chosen(path);
    // Both sides are canonical paths, so a typed path spelled differently still matches. An empty
    // result means the folder does not exist, and then nothing is stored.
    const QString folder = QFileInfo(BackgroundFolder()).canonicalFilePath();
    if (folder.isEmpty() || chosen.canonicalPath() != folder) {
        MessageLayer::show(this, QStringLiteral("提示"), QStringLiteral("该图片不在Imagesbf文件夹中，只在本次运行中显示。"),
                           MessageLayer::Icon::Information, QMessageBox::Ok);
        return;
    }
    try {
        ExecQueryShowError(DM().adqedit(), QStringLiteral("update InforCode set Infor=? where Code='5111'"),
                           {chosen.fileName()});
    } catch (const DbError &e) {
        ReportPictureError(this, e.message());
    }
}

void Tfmdesk::BitBtn1Click()
{
    reject();
}
