#pragma once

#include <QImage>
#include <QWidget>

class MainWindow;

// The background child window of the main window: white, filled by the chosen picture stretched to it.
class BackgroundWindow : public QWidget
{
    Q_OBJECT
public:
    explicit BackgroundWindow(QWidget *parent = nullptr);

    // Shows the picture of settings row "5111" from the folder Imagesbf.
    void loadBackgroundPicture();
    void setPicture(const QImage &picture);
    QImage picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

// Creates the background window once, as a child of the main window's document area.
BackgroundWindow *CreateWorkFlowWindow(MainWindow *mainWindow);
// The background window of the running program; nullptr before it is created and after it is gone.
BackgroundWindow *FrmWorkFlow();

// A picture file in the format its extension names (bitmap, JPEG, icon). A null image with the reason in
// `error` when the file is missing, unreadable or of a format without a reader here.
QImage LoadPictureFile(const QString &path, QString *error);
// Shows why a picture could not be loaded, as the program reports any unexpected error.
void ReportPictureError(QWidget *parent, const QString &error);
// The folder of the background pictures, and one picture in it; empty when `name` is no plain file name.
QString BackgroundFolder();
QString BackgroundFile(const QString &name);
