/*
 * Provides the MDI background window, the Imagesbf path helpers, and the picture loader shared
 * with the set-up dialog. CreateWorkFlowWindow adds the window frameless and maximized, records it
 * in a guarded pointer that FrmWorkFlow returns, and then loads the picture named by the
 * background setting. setPicture only stores the image and repaints. Painting fills white and
 * stretches any picture over the whole window.
 */
#include "shell/backgroundwindow.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "platform/apperror.h"
#include "platform/jpegwriter.h"
#include "platform/programfolder.h"
#include "platform/widgets/messagelayer.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QSqlQuery>

namespace {
// Becomes null by itself when the window is destroyed, so FrmWorkFlow never returns a dangling
// pointer.
QPointer<BackgroundWindow> g_workFlow;
} // namespace

QString BackgroundFolder()
{
    return ProgramFolder::filePath(QStringLiteral("Imagesbf"));
}

QString BackgroundFile(const QString &name)
{
    // An empty result means `name` is not a plain file name of Imagesbf; loadBackgroundPicture
    // relies on that.
    return ProgramFolder::fileInFolder(QStringLiteral("Imagesbf"), name, QString());
}

QImage LoadPictureFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // Lower-cased, so "A.JPG" and "a.jpg" take the same branch.
    const QString extension = info.suffix().toLower();
    QImage image;
    QString why;
    if (!info.exists() || !info.isFile()) {
        why = QStringLiteral("无法打开文件“%1”").arg(path);
    } else if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) {
        image = JpegCodec::read(path, &why);
    } else if (extension == QLatin1String("bmp") || extension == QLatin1String("ico")) {
        image = QImage(path, extension == QLatin1String("bmp") ? "BMP" : "ICO");
        if (image.isNull())
            why = QStringLiteral("图片文件“%1”无法读取").arg(path);
    } else if (extension == QLatin1String("wmf") || extension == QLatin1String("emf")) {
        // Metafiles are always refused.
        why = QStringLiteral("图元文件“%1”无法显示").arg(path);
    } else {
        why = QStringLiteral("未知的图片文件扩展名 (.%1)").arg(extension);
    }
    if (image.isNull() && error)
        *error = why.isEmpty() ? QStringLiteral("图片文件“%1”无法读取").arg(path) : why;
    return image;
}

void ReportPictureError(QWidget *parent, const QString &error)
{
    MessageLayer::show(parent, MessageLayer::applicationTitle(), error, MessageLayer::Icon::Critical,
                       QMessageBox::Ok);
}

BackgroundWindow::BackgroundWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmWorkFlow"));
    setWindowTitle(QStringLiteral("工作流程"));
    setAutoFillBackground(false);
}

void BackgroundWindow::loadBackgroundPicture()
{
    QString name;
    bool hasRow = false;
    QSqlQuery q(DM().mainConnect());
    try {
        if (OpenQueryOrTell(q, QStringLiteral("select Infor from InforCode where code=?"),
                            {SettingCode::BackgroundPicture}) &&
            q.next()) {
            hasRow = true;
            name = q.value(0).toString();
        }
        q.finish();
    } catch (const DbError &e) {
        // On a database error the current picture is left unchanged.
        ReportPictureError(this, e.message());
        return;
    }
    // An empty name means no picture was chosen yet: the background stays white without a message.
    if (!hasRow || name.trimmed().isEmpty())
        return;
    // The stored name is a file of Imagesbf only when it is a plain file name, whoever wrote the row.
    if (BackgroundFile(name).isEmpty()) {
        ReportPictureError(this, QStringLiteral("背景图片设置“%1”不是Imagesbf文件夹中的文件：").arg(name) +
                                     ProgramFolder::plainFileNameProblem(name));
        return;
    }
    QString error;
    const QImage image = LoadPictureFile(BackgroundFile(name), &error);
    if (image.isNull()) {
        ReportPictureError(this, error);
        return;
    }
    setPicture(image);
}

void BackgroundWindow::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void BackgroundWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_picture.isNull())
        painter.drawImage(rect(), m_picture);
}

BackgroundWindow *CreateWorkFlowWindow(MainWindow *mainWindow)
{
    auto *form = new BackgroundWindow;
    QMdiSubWindow *sub = mainWindow->mdiArea()->addSubWindow(form, Qt::FramelessWindowHint);
    sub->showMaximized();
    // Recorded before the picture is loaded, so FrmWorkFlow returns the window even if loading
    // fails.
    g_workFlow = form;
    form->loadBackgroundPicture();
    return form;
}

BackgroundWindow *FrmWorkFlow()
{
    return g_workFlow.data();
}
