/*
 * Tests the desktop background picture, its set-up form and the About box. Each test gets a fresh
 * program folder whose Imagesbf holds three solid-colour pictures (a red JPEG, a blue bitmap and a
 * green icon) beside a sub-folder, a text file, a broken JPEG and a metafile. Each test also gets
 * a main window logged in as operator 0001. Setting 5111 in InforCode names the background file:
 * tests write it before building the window with CreateWorkFlowWindow, and read it back after the
 * set-up form applies a choice. MessageLayer's shown list counts the error boxes, and it is
 * cleared after login so each test counts only its own.
 */
#include "frame/forms/modalrunner.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/jpegwriter.h"
#include "platform/widgets/messagelayer.h"
#include "shell/aboutform.h"
#include "shell/backgroundsetupform.h"
#include "shell/backgroundwindow.h"
#include "shell/loginform.h"
#include "shell/mainwindow.h"

#include "controls.h"
#include "programfolderfixture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// The 8 by 6 default is the size backgroundShowsTheChosenPictureStretched expects the window to
// keep as its source picture.
QImage solid(const QColor &colour, int w = 8, int h = 6)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Returns the marker "<no row>" when the query fails or finds no row, so a test can tell a deleted
// settings row from an empty value.
QString setting5111()
{
    QSqlQuery *q = SelectInfo(QStringLiteral("select Infor from InforCode where Code='5111'"));
    if (!q || !q->next())
        return QStringLiteral("<no row>");
    const QString v = q->value(0).toString();
    q->finish();
    return v;
}

// Bitmaps and icons come back exact and are compared with QColor equality; this tolerance of under
// 8 per channel is only for JPEG previews.
bool sameColour(const QColor &a, const QColor &b)
{
    // JPEG is lossy: a solid colour comes back within a few steps.
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8;
}

} // namespace

// The background window, the background set-up form and the About box.
class TestBackgroundAndAbout : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;
    // Parent of every background window the tests create, so it must outlive them and is reset in
    // cleanup.
    std::unique_ptr<MainWindow> main;

    // Folders are created first, so a name such as "../outside.jpg" writes a real file beside
    // Imagesbf. JPEGs go through JpegCodec at quality 95; any other name is saved by QImage under
    // its upper-cased suffix, e.g. "BMP" or "ICO".
    void picture(const QString &name, const QColor &colour)
    {
        const QString path = fx->filePath(QStringLiteral("Imagesbf/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        if (name.endsWith(QLatin1String(".jpg")))
            QVERIFY2(JpegCodec::write(solid(colour), path, 95, &error), qPrintable(error));
        else
            QVERIFY(solid(colour).save(path, QFileInfo(path).suffix().toUpper().toLatin1().constData()));
    }

    // Only changes an existing row; after the row is deleted this touches nothing.
    void set5111(const QString &name)
    {
        QVERIFY(ExecSQLStr(QStringLiteral("update InforCode set Infor=? where Code='5111'"), {name}));
    }

    // The runner casts every modal dialog to LoginForm, so the login must be the only dialog
    // MainWindow opens while it is built. The runner is removed afterwards so it cannot answer
    // later dialogs, and the messages from login are cleared.
    void openMain()
    {
        ModalRunner::setRunner([](QDialog &d) {
            auto &dlg = static_cast<LoginForm &>(d);
            dlg.setCode(QStringLiteral("0001"));
            dlg.lookUpOperator();
            dlg.setPassword(ProgramFolderFixture::AdminPassword);
            dlg.logIn();
            return d.result();
        });
        main = std::make_unique<MainWindow>();
        QVERIFY(main->loggedIn());
        ModalRunner::setRunner({});
        MessageLayer::clearShown();
    }

    template <class T> static T *control(QWidget &form, const char *name)
    {
        return requireControl<T>(form, name);
    }

    // Returns the row of the first exact match, or -1 when the name is not listed.
    static int rowOf(BackgroundSetupForm &form, const QString &name)
    {
        const auto items = control<QListWidget>(form, "FileListBox1")->findItems(name, Qt::MatchExactly);
        return items.isEmpty() ? -1 : control<QListWidget>(form, "FileListBox1")->row(items.first());
    }

private slots:
    // Every file a test relies on is written here, before the main window is opened, so the
    // listing and loading see the same folder in each test.
    void init()
    {
        fx = std::make_unique<ProgramFolderFixture>();
        QVERIFY(fx->connect());
        ReadLocPara();
        picture(QStringLiteral("red.jpg"), Qt::red);
        picture(QStringLiteral("blue.bmp"), Qt::blue);
        picture(QStringLiteral("green.ico"), Qt::green);
        QVERIFY(QDir(fx->path()).mkpath(QStringLiteral("Imagesbf/older")));
        fx->writeFile(QStringLiteral("Imagesbf/notes.txt"), "not a picture");
        fx->writeFile(QStringLiteral("Imagesbf/broken.jpg"), "no JPEG data");
        fx->writeFile(QStringLiteral("Imagesbf/drawing.wmf"), "metafile");
        openMain();
    }

    // The runner is dropped first so no dialog of this test is answered by it later; the window
    // goes before the folder it reads from.
    void cleanup()
    {
        ModalRunner::setRunner({});
        main.reset();
        fx.reset();
    }

    // The reason is a substring of the error text: a missing file and a folder give the same open
    // failure, and a text file's message names its extension.
    void pictureFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("reason");
        QTest::newRow("JPEG") << "red.jpg" << true << "";
        QTest::newRow("bitmap") << "blue.bmp" << true << "";
        QTest::newRow("icon") << "green.ico" << true << "";
        QTest::newRow("missing") << "none.jpg" << false << "无法打开文件";
        QTest::newRow("folder") << "older" << false << "无法打开文件";
        QTest::newRow("broken JPEG") << "broken.jpg" << false << "JPEG";
        QTest::newRow("metafile") << "drawing.wmf" << false << "图元文件";
        QTest::newRow("no picture format") << "notes.txt" << false << "未知的图片文件扩展名 (.txt)";
    }

    void pictureFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, loads);
        QFETCH(QString, reason);
        QString error;
        // BackgroundFile turns a bare name into its path inside Imagesbf; the error text is
        // checked only when nothing loads.
        const QImage image = LoadPictureFile(BackgroundFile(name), &error);
        QCOMPARE(!image.isNull(), loads);
        if (!loads)
            QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // The picture stays 8 by 6, yet both corners and the centre of a 400 by 300 grab are blue, so
    // it is drawn stretched over the whole window.
    void backgroundShowsTheChosenPictureStretched()
    {
        set5111(QStringLiteral("blue.bmp"));
        BackgroundWindow *background = CreateWorkFlowWindow(main.get());
        QCOMPARE(FrmWorkFlow(), background);
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QCOMPARE(background->picture().size(), QSize(8, 6));
        background->resize(400, 300);
        const QImage shown = background->grab().toImage();
        for (const QPoint &p : {QPoint(1, 1), QPoint(200, 150), QPoint(398, 298)})
            QCOMPARE(QColor(shown.pixel(p)), QColor(Qt::blue));
    }

    // An empty setting and a missing row leave the window blank without a word, while any name
    // that fails to load gives exactly one critical message.
    void backgroundWithoutAPicture_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("deleteRow");
        QTest::addColumn<int>("messages");
        QTest::newRow("none chosen") << "" << false << 0;
        QTest::newRow("no row") << "" << true << 0;
        QTest::newRow("file gone") << "gone.jpg" << false << 1;
        QTest::newRow("no picture format") << "notes.txt" << false << 1;
        // A name written into the settings by another program is a file of Imagesbf or nothing.
        QTest::newRow("a path out of the folder") << "../outside.jpg" << false << 1;
    }

    void backgroundWithoutAPicture()
    {
        QFETCH(QString, setting);
        QFETCH(bool, deleteRow);
        QFETCH(int, messages);
        // The outside file is made to exist, so the refusal comes from the path leaving Imagesbf
        // and not from a missing file.
        if (setting.startsWith(QLatin1String("..")))
            picture(setting, Qt::green);
        set5111(setting);
        if (deleteRow)
            QVERIFY(ExecSQLStr(QStringLiteral("delete from InforCode where Code='5111'")));
        BackgroundWindow *background = CreateWorkFlowWindow(main.get());
        QVERIFY(background->picture().isNull());
        QCOMPARE(MessageLayer::shown().size(), messages);
        if (messages)
            QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Critical);
        // With no picture the window paints white, checked at its centre.
        background->resize(100, 80);
        QCOMPARE(QColor(background->grab().toImage().pixel(50, 40)), QColor(Qt::white));
    }

    // The sub-folder and the files that are not pictures are listed too; the entries are sorted
    // because the list order is not part of the check.
    void setUpListsTheFolder()
    {
        BackgroundSetupForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("桌面背景设置"));
        QVERIFY(form.minimumWidth() >= 130);
        QStringList entries;
        auto *list = control<QListWidget>(form, "FileListBox1");
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
        entries.sort();
        QCOMPARE(entries, QStringList({"blue.bmp", "broken.jpg", "drawing.wmf", "green.ico", "notes.txt",
                                       "older", "red.jpg"}));
    }

    // Previewing puts the full path in Edit1 and loads the picture into Image1.
    void choosingAnEntryPreviewsIt()
    {
        BackgroundSetupForm form;
        form.previewPicture(rowOf(form, QStringLiteral("red.jpg")));
        QCOMPARE(control<QLineEdit>(form, "Edit1")->text(), BackgroundFile(QStringLiteral("red.jpg")));
        const QPixmap preview = control<QLabel>(form, "Image1")->pixmap();
        QVERIFY(sameColour(preview.toImage().pixel(4, 3), Qt::red));
        QCOMPARE(MessageLayer::shownTexts(), QStringList());

        // A sub-folder is listed but is no picture: the preview and the path stay.
        form.previewPicture(rowOf(form, QStringLiteral("older")));
        QCOMPARE(MessageLayer::shown().size(), 1);
        QCOMPARE(control<QLineEdit>(form, "Edit1")->text(), BackgroundFile(QStringLiteral("red.jpg")));
        QVERIFY(sameColour(control<QLabel>(form, "Image1")->pixmap().toImage().pixel(4, 3), Qt::red));
    }

    // Applying changes the open background window at once and stores only the file name, not the
    // full path.
    void confirmShowsAndStores()
    {
        set5111(QStringLiteral("red.jpg"));
        BackgroundWindow *background = CreateWorkFlowWindow(main.get());
        BackgroundSetupForm form;
        form.previewPicture(rowOf(form, QStringLiteral("blue.bmp")));
        form.applyBackground();
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QCOMPARE(QColor(background->picture().pixel(0, 0)), QColor(Qt::blue));
        QCOMPARE(setting5111(), QStringLiteral("blue.bmp"));
    }

    // A typed path wins over the list choice of blue.bmp: inside Imagesbf it is stored by name,
    // while outside it the setting becomes "default.jpg" and one message is shown.
    void typedPath_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("messages");
        QTest::newRow("in Imagesbf, not chosen in the list") << "Imagesbf/green.ico"
                                                             << "green.ico" << 0;
        QTest::newRow("outside Imagesbf") << "elsewhere/red.jpg"
                                          << "default.jpg" << 1;
    }

    void typedPath()
    {
        QFETCH(QString, relative);
        QFETCH(QString, stored);
        QFETCH(int, messages);
        // The copy gives a file outside Imagesbf that loads, so only its place decides the
        // outcome.
        QDir(fx->path()).mkpath(QStringLiteral("elsewhere"));
        QFile::copy(fx->filePath(QStringLiteral("Imagesbf/red.jpg")),
                    fx->filePath(QStringLiteral("elsewhere/red.jpg")));
        BackgroundWindow *background = CreateWorkFlowWindow(main.get());
        // Cleared after the window is built, so only messages from applying are counted.
        MessageLayer::clearShown();
        BackgroundSetupForm form;
        form.previewPicture(rowOf(form, QStringLiteral("blue.bmp")));
        control<QLineEdit>(form, "Edit1")->setText(fx->filePath(relative));
        form.applyBackground();
        QVERIFY(!background->picture().isNull());
        QVERIFY(QColor(background->picture().pixel(0, 0)) != QColor(Qt::blue));
        QCOMPARE(setting5111(), stored);
        QCOMPARE(MessageLayer::shown().size(), messages);
    }

    // A picture that fails to load gives one message and changes nothing: the window keeps blue
    // and 5111 keeps blue.bmp.
    void confirmWithAPictureThatDoesNotLoad()
    {
        set5111(QStringLiteral("blue.bmp"));
        BackgroundWindow *background = CreateWorkFlowWindow(main.get());
        BackgroundSetupForm form;
        control<QLineEdit>(form, "Edit1")->setText(BackgroundFile(QStringLiteral("broken.jpg")));
        form.applyBackground();
        QCOMPARE(MessageLayer::shown().size(), 1);
        QCOMPARE(QColor(background->picture().pixel(0, 0)), QColor(Qt::blue));
        QCOMPARE(setting5111(), QStringLiteral("blue.bmp"));
    }

    // With the row deleted, applying still shows the picture silently but does not create the row.
    void confirmWithoutTheSettingsRow()
    {
        QVERIFY(ExecSQLStr(QStringLiteral("delete from InforCode where Code='5111'")));
        BackgroundWindow *background = CreateWorkFlowWindow(main.get());
        BackgroundSetupForm form;
        form.previewPicture(rowOf(form, QStringLiteral("red.jpg")));
        form.applyBackground();
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QVERIFY(!background->picture().isNull());
        QCOMPARE(setting5111(), QStringLiteral("<no row>"));
    }

    // The phone is changed after the box is built and before it is shown, and the label shows the
    // new number, so the labels are filled when shown. The website label gets its text but stays
    // hidden.
    void aboutBoxShowsVersionAndContacts()
    {
        SharedState &s = Shared();
        s.VersionText = QStringLiteral("版本号：V6.02 ");
        s.Contacts.phone = QStringLiteral("0532-1234567");
        s.Contacts.person = QStringLiteral("王工");
        s.Contacts.fax = QStringLiteral("0532-7654321");
        s.Contacts.website = QStringLiteral("www.example.cn");
        AboutForm about;
        s.Contacts.phone = QStringLiteral("0532-7777777"); // set again when shown
        about.show();
        QCOMPARE(about.windowTitle(), QStringLiteral("关于主题"));
        QCOMPARE(control<QLabel>(about, "ProductName")->text(), QStringLiteral("Ponderix"));
        QCOMPARE(control<QLabel>(about, "Version")->text(), QStringLiteral("版本号：V6.02 "));
        QCOMPARE(control<QLabel>(about, "Copyright")->text(), QStringLiteral("FOR WIN9X/NT,2000,WINXP"));
        QCOMPARE(control<QLabel>(about, "lblPhone")->text(), QStringLiteral("联系电话:0532-7777777"));
        QCOMPARE(control<QLabel>(about, "lblPerson")->text(), QStringLiteral("联系人:王工"));
        QCOMPARE(control<QLabel>(about, "lblFax")->text(), QStringLiteral("传真:0532-7654321"));
        QCOMPARE(control<QLabel>(about, "lblWebsite")->text(), QStringLiteral("网站:www.example.cn"));
        QVERIFY(!control<QLabel>(about, "lblWebsite")->isVisible());
        QVERIFY(about.windowFlags() & Qt::WindowMinimizeButtonHint);
        QTest::mouseClick(control<QPushButton>(about, "OKButton"), Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    // Each dialog is rejected and only its class is recorded. ToolButton10 opens the same set-up
    // form as the menu entry, and the three open in the order they are triggered.
    void menuItemsOpenTheForms()
    {
        QStringList opened;
        ModalRunner::setRunner([&opened](QDialog &d) {
            opened << QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        main->openBackgroundSetup();
        main->item(QStringLiteral("ToolButton10"))->trigger();
        main->openAbout();
        QCOMPARE(opened, QStringList({QStringLiteral("BackgroundSetupForm"),
                                      QStringLiteral("BackgroundSetupForm"), QStringLiteral("AboutForm")}));
    }
};

QTEST_MAIN(TestBackgroundAndAbout)
#include "test_backgroundandabout.moc"
