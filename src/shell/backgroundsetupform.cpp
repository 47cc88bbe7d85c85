/*
 * Lists every entry of Imagesbf and shows the selected picture with its full path in the edit box.
 * Confirm reads the path from that box, so a typed path is applied just like a chosen one. The
 * picture goes to the background window, and its file name is stored in the settings only when the
 * file lies in Imagesbf.
 */
#include "shell/backgroundsetupform.h"

#include "ui_backgroundsetupform.h"

#include "frame/datamodule.h"
#include "frame/forms/handlertable.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "shell/backgroundwindow.h"

#include <QDir>
#include <QFileInfo>

BackgroundSetupForm::BackgroundSetupForm(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::BackgroundSetupForm>())
{
    ui->setupUi(this);
    // Centred over the parent's geometry.
    if (parent)
        move(parent->geometry().center() - rect().center());
    connect(ui->FileListBox1, &QListWidget::currentRowChanged, this, &BackgroundSetupForm::previewPicture);
    bindHandlers(this, {{"Button1", &BackgroundSetupForm::applyBackground},
                        {"BitBtn1", &BackgroundSetupForm::exitForm}});
    // Hidden and system entries and sub-folders are listed too, unsorted; choosing one that is no
    // picture is refused by LoadPictureFile with its message.
    const QStringList entries =
        QDir(BackgroundFolder())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    // Blocked while filling, so adding the items does not preview the first row; the blocker is
    // released when the constructor ends.
    QSignalBlocker quiet(ui->FileListBox1);
    ui->FileListBox1->addItems(entries);
}

BackgroundSetupForm::~BackgroundSetupForm() = default;

void BackgroundSetupForm::previewPicture(int row)
{
    // A row of -1 arrives when the selection is cleared.
    if (row < 0 || row >= ui->FileListBox1->count())
        return;
    const QString path = BackgroundFile(ui->FileListBox1->item(row)->text());
    QString error;
    const QImage image = LoadPictureFile(path, &error);
    // On failure the previous preview and path stay as they were.
    if (image.isNull()) {
        ReportPictureError(this, error);
        return;
    }
    ui->Image1->setPixmap(QPixmap::fromImage(image));
    ui->Edit1->setText(path);
}

void BackgroundSetupForm::applyBackground()
{
    const QString path = ui->Edit1->text();
    QString error;
    const QImage image = LoadPictureFile(path, &error);
    if (image.isNull()) {
        ReportPictureError(this, error);
        return;
    }
    // Without a background window the picture is still checked and its name may still be stored.
    if (BackgroundWindow *background = FrmWorkFlow())
        background->setPicture(image);

    // The setting holds a name in Imagesbf; what it stores is the picture now shown, whether it was
    // chosen in the list or typed.
    const QFileInfo chosen(path);
    const QString folder = QFileInfo(BackgroundFolder()).canonicalFilePath();
    // Both sides are canonical, so a file in Imagesbf reached through a link or a ".." still
    // matches. A missing folder gives an empty path, and then nothing is stored.
    if (folder.isEmpty() || chosen.canonicalPath() != folder) {
        MessageLayer::show(this, QStringLiteral("提示"),
                           QStringLiteral("该图片不在Imagesbf文件夹中，只在本次运行中显示。"),
                           MessageLayer::Icon::Information, QMessageBox::Ok);
        return;
    }
    try {
        QSqlQuery q(DM().mainConnect());
        ExecQueryOrTell(q, QStringLiteral("update InforCode set Infor=? where Code=?"),
                        {chosen.fileName(), SettingCode::BackgroundPicture});
    } catch (const DbError &e) {
        ReportPictureError(this, e.message());
    }
}

void BackgroundSetupForm::exitForm()
{
    reject();
}
