/*
 * Tests of the page set-up form, which reads group visibility and font size from dict_sx and spare
 * field names from dict_sz, then on save writes them to the database and to the station's
 * kjsz.ini. Each test gets a fresh program folder with a connected database and an empty message
 * log. The test opens a form, changes it or saves it, and reads back what landed in each store
 * through table(), ini() and caption(). The cases cover loading, shown, focused and hidden groups,
 * spare names of any characters, refusals that must leave both stores untouched, offline saves, a
 * file that cannot be written, and opening the form from the main window.
 */
#include "frame/datamodule.h"
#include "frame/forms/modalrunner.h"
#include "frame/layoutstore.h"
#include "frame/mdpublic.h"
#include "platform/inifile.h"
#include "platform/textcodec.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "shell/mainwindow.h"
#include "shell/pagesetupchanges.h"
#include "shell/pagesetupform.h"
#include "sqlkit.h"
#include "stationfile.h"
#include "typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// Returns the index in PageSetup::groups() of the group whose show box has this name, or -1 when
// no group has it; callers hand the result straight to showBox and focusBox.
int groupOf(const char *showBox)
{
    for (int i = 0; i < PageSetup::groups().size(); ++i) {
        if (PageSetup::groups().at(i).showBox == QLatin1String(showBox))
            return i;
    }
    return -1;
}

} // namespace

// The page set-up form over the database's starting dict_sx rows (every governed control shown).
class TestPageSetup : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // The form under test; each openForm replaces it, so a reopen reads the stores again, and
    // cleanup releases it before the folder goes.
    std::unique_ptr<PageSetupForm> m_form;

    // The new form is built before the old one is released on assignment; tests check its boxes
    // right after this call, so its loading happens during construction.
    PageSetupForm *openForm()
    {
        m_form = std::make_unique<PageSetupForm>();
        return m_form.get();
    }
    QString table(const QString &control, const QString &property)
    {
        QSqlQuery q(DM().mainConnect());
        return LayoutStore::tableValue(q, control, property).value_or(QStringLiteral("<none>"));
    }
    QString ini(const QString &control, const QString &property)
    {
        IniFile file(LayoutStore::iniPath());
        return file.valueExists(control, property) ? file.readString(control, property)
                                                   : QStringLiteral("<none>");
    }
    // The dict_sz caption (jdzwmc) of one column of one table, the database place where spare
    // field names are kept.
    QString caption(const QString &table, const QString &column)
    {
        return GetFirstFieldText(QStringLiteral("select jdzwmc from dict_sz where bm=? and jdywmc=?"),
                                 {table, column});
    }
    // The source literals are UTF-8; reading them as such keeps the Chinese names intact for
    // comparison.
    static QString s(const char *text) { return QString::fromUtf8(text); }
    // Lines of kjsz.ini that the page set-up does not govern (the layout designer's), which its saves leave.
    static inline const QString StationLayoutOfOthers = QStringLiteral(
        "; 称重界面\r\n[lb_company]\r\nCaption=本公司€磅房\r\n字体=宋体\r\n[Panel3]\r\n可视=true\r\n");

private slots:
    // Clearing the message log lets each test assert exactly the messages its own actions
    // produced.
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>(bareFolder());
        QVERIFY(m_folder->connect());
        MessageLayer::clearShown();
    }
    // The form goes before the folder it was opened over, and the modal runner is reset so one
    // test's fake does not reach the next.
    void cleanup()
    {
        m_form.reset();
        ModalRunner::setRunner({});
        m_folder.reset();
    }

    void opensFromTheTable()
    {
        // 'false' hides the amount group; 'TRUE' in capitals is read as not shown too, as the
        // chk_dj check below requires.
        SqlKit::exec(
            QStringLiteral("update dict_sx set 取值='false' where 控件名称='db_jine' and 属性='可视'"));
        SqlKit::exec(
            QStringLiteral("update dict_sx set 取值='TRUE' where 控件名称='db_danjia' and 属性='可视'"));
        // A caption padded with blanks, shown trimmed; a renamed spare field; and a row of another
        // table, DICT_CZJL_first, whose name must not reach the form.
        SqlKit::exec(
            QStringLiteral("update dict_sz set jdzwmc=' 货物 ' where bm='DICT_CZJL' and jdywmc='品名'"));
        SqlKit::exec(
            QStringLiteral("update dict_sz set jdzwmc='车主' where bm='DICT_CZJL' and jdywmc='备用字段2'"));
        SqlKit::exec(QStringLiteral(
            "update dict_sz set jdzwmc='别的表' where bm='DICT_CZJL_first' and jdywmc='备用字段3'"));
        // One indicator: the screen reads kjsz.ini, the form still shows dict_sx.
        m_folder->writeFile(QStringLiteral("kjsz.ini"),
                            TextCodec::toGbk(QStringLiteral("[db_jine]\r\n可视=true\r\n")));
        openForm();
        QCOMPARE(m_form->windowTitle(), s("页面设置"));
        // chk_mz keeps its starting row and so opens ticked.
        QVERIFY(m_form->showBox(groupOf("chk_mz"))->isChecked());
        QVERIFY(!m_form->showBox(groupOf("chk_je"))->isChecked());
        QVERIFY(!m_form->showBox(groupOf("chk_dj"))->isChecked());
        // No group starts focused.
        for (int i = 0; i < PageSetup::groups().size(); ++i)
            QVERIFY(!m_form->focusBox(i)->isChecked());
        QCOMPARE(m_form->findChild<QCheckBox *>(s("chk_wz"))->text(), s("货物"));
        QCOMPARE(m_form->findChild<QCheckBox *>(s("chk_kh"))->text(), s("提货单位"));
        QCOMPARE(m_form->spareEdit(1)->text(), s("备用字段1"));
        QCOMPARE(m_form->spareEdit(2)->text(), s("车主"));
        QCOMPARE(m_form->spareEdit(3)->text(), s("备用字段3"));
        // The page font starts at 12 and the spin box caps it at 15.
        QCOMPARE(m_form->findChild<QSpinBox *>(s("sp_zt"))->value(), 12);
        QCOMPARE(m_form->findChild<QSpinBox *>(s("sp_zt"))->maximum(), 15);
        // Spare 1 takes at most 10 characters while spare 2 allows more.
        QCOMPARE(m_form->spareEdit(1)->maxLength(), 10);
        QVERIFY(m_form->spareEdit(2)->maxLength() > 10);
        QVERIFY(m_form->findChild<QPlainTextEdit *>(s("Memo1"))->isReadOnly());
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void withoutRowsEverythingIsHiddenInTheFile()
    {
        // With no dict_sx rows every group counts as hidden, and with these dict_sz rows gone
        // spare 4 and chk_wz fall back to built-in names.
        SqlKit::exec(QStringLiteral("delete from dict_sx"));
        SqlKit::exec(
            QStringLiteral("delete from dict_sz where bm='DICT_CZJL' and jdywmc in ('备用字段4', '品名')"));
        openForm();
        for (int i = 0; i < PageSetup::groups().size(); ++i)
            QVERIFY(!m_form->showBox(i)->isChecked());
        QCOMPARE(m_form->spareEdit(4)->text(), s("备用4"));
        QCOMPARE(m_form->findChild<QCheckBox *>(s("chk_wz"))->text(), s("物资"));
        // Saving still writes every governed control to kjsz.ini as hidden, without a font size,
        // and adds no dict_sx rows.
        m_form->savePageSetup();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{s("保存成功!")});
        for (const PageSetup::Group &g : PageSetup::groups()) {
            for (const QString &control : g.controls()) {
                QCOMPARE(ini(control, LayoutStore::Visible), s("false"));
                QCOMPARE(ini(control, LayoutStore::FontSize), s("<none>"));
            }
        }
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from dict_sx")), s("0"));
        QCOMPARE(ini(s("lb_by4"), LayoutStore::Caption), s("备用4"));
        // The form stays open after saving.
        QCOMPARE(m_form->result(), 0);
    }

    void shownFocusedAndHiddenGroups()
    {
        // Font rows exist only for the db_ controls of three groups, so the save is seen to update
        // sizes that exist and create none, while kjsz.ini gets a size for every control of a
        // shown group.
        SqlKit::exec(QStringLiteral(
            "insert into dict_sx (控件名称, 属性, 取值) values ('db_maozhong', '字体大小', '9'), "
            "('db_jine', '字体大小', '9'), ('db_danjia', '字体大小', '9')"));
        openForm();
        // Page font 15; the amount group hidden; the unit price group unticked but focused.
        m_form->findChild<QSpinBox *>(s("sp_zt"))->setValue(15);
        m_form->showBox(groupOf("chk_je"))->setChecked(false);
        m_form->showBox(groupOf("chk_dj"))->setChecked(false);
        m_form->focusBox(groupOf("chk_dj"))->setChecked(true);
        m_form->savePageSetup();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{s("保存成功!")});

        // A shown group: each of its controls, label and unit included, is visible at the page
        // size in the file.
        for (const char *control : {"lb_maozhong", "db_maozhong", "lbdw_maozhong"}) {
            QCOMPARE(ini(s(control), LayoutStore::Visible), s("true"));
            QCOMPARE(ini(s(control), LayoutStore::FontSize), s("15"));
        }
        // In the table only the existing font row changes to 15; lbdw_maozhong still has no font
        // row.
        QCOMPARE(table(s("db_maozhong"), LayoutStore::FontSize), s("15"));
        QCOMPARE(table(s("lbdw_maozhong"), LayoutStore::FontSize), s("<none>"));
        // Hidden: 可视 false, its size as it was.
        QCOMPARE(table(s("db_jine"), LayoutStore::Visible), s("false"));
        QCOMPARE(table(s("lb_jine"), LayoutStore::Visible), s("false"));
        QCOMPARE(table(s("db_jine"), LayoutStore::FontSize), s("9"));
        QCOMPARE(ini(s("db_jine"), LayoutStore::Visible), s("false"));
        QCOMPARE(ini(s("db_jine"), LayoutStore::FontSize), s("<none>"));
        // Unticked but "重点": visible with the page font in both stores.
        QCOMPARE(table(s("db_danjia"), LayoutStore::Visible), s("true"));
        QCOMPARE(table(s("db_danjia"), LayoutStore::FontSize), s("15"));
        QCOMPARE(ini(s("lb_danjia"), LayoutStore::Visible), s("true"));
        QCOMPARE(ini(s("lb_danjia"), LayoutStore::FontSize), s("15"));

        // Reopening shows dict_sx again.
        openForm();
        // The unit price group, saved as visible because it was focused, now opens ticked.
        QVERIFY(!m_form->showBox(groupOf("chk_je"))->isChecked());
        QVERIFY(m_form->showBox(groupOf("chk_dj"))->isChecked());
    }

    void spareNamesReachBothPlaces()
    {
        // A row of another table with the same column name, which the save must leave alone.
        SqlKit::exec(QStringLiteral("insert into dict_sz (bm, jdywmc, jdzwmc, xh, bz) values ('dict_jhgl', "
                                    "'备用字段1', '计划备用', 99, '√')"));
        openForm();
        m_form->spareEdit(1)->setText(s("备用1"));
        // Quotes in the name check that both stores take it literally.
        m_form->spareEdit(2)->setText(s("客户's \"号\""));
        m_form->savePageSetup();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{s("保存成功!")});
        QCOMPARE(caption(s("DICT_CZJL"), s("备用字段1")), s("备用1"));
        QCOMPARE(caption(s("DICT_CZJL"), s("备用字段2")), s("客户's \"号\""));
        // Only DICT_CZJL is renamed; the same column in DICT_CZJL_first and dict_jhgl keeps its
        // caption.
        QCOMPARE(caption(s("DICT_CZJL_first"), s("备用字段1")), s("备用字段1"));
        QCOMPARE(caption(s("dict_jhgl"), s("备用字段1")), s("计划备用"));
        QCOMPARE(table(s("lb_by1"), LayoutStore::Caption), s("备用1"));
        QCOMPARE(table(s("lb_by2"), LayoutStore::Caption), s("客户's \"号\""));
        QCOMPARE(ini(s("lb_by1"), LayoutStore::Caption), s("备用1"));
        QCOMPARE(ini(s("lb_by2"), LayoutStore::Caption), s("客户's \"号\""));
        // Spare fields left untouched are also written to the file, under their current names.
        QCOMPARE(ini(s("lb_by6"), LayoutStore::Caption), s("备用字段6"));
    }

    // Spare names of any characters go into kjsz.ini and come back whole: the file stays readable, every
    // other value of it stays, the form shows them again, the layout reads them.
    void spareNamesOfAnyCharactersReadBack()
    {
        m_folder->writeFile(s("kjsz.ini"), TextCodec::toGbk(StationLayoutOfOthers));
        openForm();
        // One name per spare field 1 to 6, among them characters beyond the basic plane, a euro
        // sign and a tab, which unlike other control characters is accepted.
        const QStringList names{s("吨€"), s("站😀"), s("毛"), s("叶石"), s("\U00020000㐀"), s("磅\t房")};
        // Keys take the form 'section/key', as the inserts below build them; every value the file
        // held before must come back unchanged.
        QMap<QString, QString> expected = StationFileValues(LayoutStore::iniPath());
        for (int n = 1; n <= names.size(); ++n) {
            m_form->spareEdit(n)->setText(names.at(n - 1));
            expected.insert(s("lb_by") + QString::number(n) + QLatin1Char('/') + LayoutStore::Caption,
                            names.at(n - 1));
        }
        m_form->savePageSetup();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{s("保存成功!")});
        bool readable = false;
        // The flag reports whether the file as a whole could be read back, not just the keys asked
        // for.
        const QMap<QString, QString> after = StationFileValues(LayoutStore::iniPath(), &readable);
        QVERIFY(readable);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(after.value(it.key(), s("<none>")), it.value());
        for (int n = 1; n <= names.size(); ++n)
            QCOMPARE(ini(s("lb_by") + QString::number(n), LayoutStore::Caption), names.at(n - 1));
        // The reopened form shows the same six names.
        openForm();
        for (int n = 1; n <= names.size(); ++n)
            QCOMPARE(m_form->spareEdit(n)->text(), names.at(n - 1));
    }

    // As the supervisor does it: a click into the spare name, the name typed over, a click on 保存. The
    // euro sign goes into kjsz.ini and the whole file reads back.
    void aSpareNameTypedOnTheFormReadsBack()
    {
        // A real, active window, so the clicks and keys follow the path of a person's input.
        openForm()->show();
        QApplication::setActiveWindow(m_form.get());
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        clickAsPerson(m_form->spareEdit(2));
        QCOMPARE(QApplication::focusWidget(), m_form->spareEdit(2));
        // Ctrl+A selects the old name so the typing replaces it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(s("车主€"));
        clickAsPerson(m_form->findChild<QAbstractButton *>(s("sb_save")));
        QCOMPARE(MessageLayer::shownTexts(), QStringList{s("保存成功!")});
        const IniFile file(LayoutStore::iniPath());
        QVERIFY2(!file.isUnreadable(), qPrintable(file.errorString()));
        QCOMPARE(ini(s("lb_by2"), LayoutStore::Caption), s("车主€"));
        // Spare 3, never touched, keeps its starting name.
        QCOMPARE(ini(s("lb_by3"), LayoutStore::Caption), s("备用字段3"));
    }

    // A spare name the file cannot hold (a control character, a line break) is refused naming the field,
    // before anything is written: kjsz.ini keeps its bytes and the caption stays.
    void aSpareNameWithAControlCharacterIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("control character") << s("车\x01主");
        // A name that, written raw, would start a section of its own in the file.
        QTest::newRow("line break") << s("车主\r\n[lb_by3]");
        QTest::newRow("NUL") << s("车主") + QChar(0);
    }
    void aSpareNameWithAControlCharacterIsRefused()
    {
        QFETCH(QString, name);
        m_folder->writeFile(s("kjsz.ini"), TextCodec::toGbk(StationLayoutOfOthers));
        // Raw bytes, so any rewrite at all, even of the same values, fails the comparison after
        // the save.
        const QByteArray before = m_folder->readFile(s("kjsz.ini"));
        openForm();
        m_form->spareEdit(2)->setText(name);
        m_form->savePageSetup();
        QCOMPARE(MessageLayer::shown().size(), 1);
        // The one message names the field by its number, 备用2, and ends by saying nothing was
        // saved.
        QVERIFY2(MessageLayer::shownTexts().first().startsWith(s("备用2的名称")) &&
                     MessageLayer::shownTexts().first().endsWith(s("，未保存！")),
                 qPrintable(MessageLayer::shownTexts().first()));
        QCOMPARE(m_folder->readFile(s("kjsz.ini")), before);
        QCOMPARE(table(s("lb_by2"), LayoutStore::Caption), s("备用字段2"));
        QCOMPARE(caption(s("DICT_CZJL"), s("备用字段2")), s("备用字段2"));
    }

    void refusedSavesChangeNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("blank spare name") << "blank";
        QTest::newRow("file cannot be read") << "file";
        QTest::newRow("database refuses") << "database";
    }
    void refusedSavesChangeNothing()
    {
        QFETCH(QString, how);
        openForm();
        // Two changes that a successful save would make in every store, so each refusal is seen to
        // leave all of them.
        m_form->showBox(groupOf("chk_je"))->setChecked(false);
        m_form->spareEdit(3)->setText(s("新名字"));
        QString expected;
        if (how == QLatin1String("blank")) {
            // A name of blanks only counts as blank.
            m_form->spareEdit(5)->setText(s("   "));
            expected = s("备用5的名称不能为空！");
        } else if (how == QLatin1String("file")) {
            // A directory in place of kjsz.ini makes the file unreadable; the message must name
            // the file.
            QVERIFY(QDir(m_folder->path()).mkdir(s("kjsz.ini")));
            expected = s("kjsz.ini");
        } else {
            // The trigger aborts only the dict_sz update carrying this name, so the database fails
            // partway; the checks below then also require dict_sx (db_jine, lb_by3) unchanged.
            SqlKit::exec(
                QStringLiteral("create trigger refuse before update on dict_sz when new.jdzwmc='新名字' "
                               "begin select raise(abort, 'refused'); end"));
            expected = s("refused");
        }
        m_form->savePageSetup();
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY2(MessageLayer::shownTexts().first().contains(expected),
                 qPrintable(MessageLayer::shownTexts().first()));
        QVERIFY(!MessageLayer::shownTexts().contains(s("保存成功!")));
        QCOMPARE(table(s("db_jine"), LayoutStore::Visible), s("true"));
        QCOMPARE(caption(s("DICT_CZJL"), s("备用字段3")), s("备用字段3"));
        QCOMPARE(table(s("lb_by3"), LayoutStore::Caption), s("备用字段3"));
        // Apart from the directory case, no kjsz.ini appears, so a refused database save leaves no
        // file behind.
        if (how != QLatin1String("file"))
            QVERIFY(!QFile::exists(LayoutStore::iniPath()));
    }

    // Offline the station's kjsz.ini is still written, and the operator learns that dict_sx was not.
    void offlineWritesTheFileAndSaysTheTableWasNot()
    {
        openForm();
        m_form->showBox(groupOf("chk_je"))->setChecked(false);
        m_form->spareEdit(3)->setText(s("新名字"));
        // With the main connection closed the save cannot reach the database, yet the file is
        // still written.
        DM().closeMain();
        m_form->savePageSetup();
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY2(MessageLayer::shownTexts().first().contains(s("dict_sx")),
                 qPrintable(MessageLayer::shownTexts().first()));
        QVERIFY(!MessageLayer::shownTexts().contains(s("保存成功!")));
        QCOMPARE(ini(s("db_jine"), LayoutStore::Visible), s("false"));
        QCOMPARE(ini(s("lb_by3"), LayoutStore::Caption), s("新名字"));
        // After reconnecting, the database still holds its old values.
        QVERIFY(m_folder->connect());
        QCOMPARE(table(s("db_jine"), LayoutStore::Visible), s("true"));
        QCOMPARE(caption(s("DICT_CZJL"), s("备用字段3")), s("备用字段3"));
    }

    void fileThatCannotBeWrittenRollsTheDatabaseBack()
    {
        // Works below the form: compose takes one choice per group, here with only chk_je's group
        // not shown and none focused, the font size as text, and one name per spare field.
        QList<PageSetup::Choice> choices;
        for (int i = 0; i < PageSetup::groups().size(); ++i)
            choices.append({i != groupOf("chk_je"), false});
        QStringList names;
        for (int n = 1; n <= PageSetup::SpareCount; ++n)
            names << QStringLiteral("名%1").arg(n);
        const PageSetup::Changes changes = PageSetup::compose(choices, s("12"), names);
        // The file cannot be created in a directory that does not exist; the database changes must
        // then be found back as they were.
        const PageSetup::SaveOutcome outcome =
            PageSetup::save(changes, m_folder->filePath(s("missing/kjsz.ini")));
        QVERIFY(!outcome.saved);
        QVERIFY(outcome.message.contains(s("无法写入")));
        QCOMPARE(table(s("db_jine"), LayoutStore::Visible), s("true"));
        QCOMPARE(caption(s("DICT_CZJL"), s("备用字段1")), s("备用字段1"));
    }

    void databaseErrorWhileOpening()
    {
        // With dict_sx gone, loading fails as a whole: one message, every group unticked, and
        // spare 1 falls back to its built-in name even though dict_sz is intact.
        SqlKit::exec(QStringLiteral("drop table dict_sx"));
        openForm();
        QCOMPARE(MessageLayer::shown().size(), 1);
        for (int i = 0; i < PageSetup::groups().size(); ++i)
            QVERIFY(!m_form->showBox(i)->isChecked());
        QCOMPARE(m_form->spareEdit(1)->text(), s("备用1"));
    }

    void cancelCloses()
    {
        openForm();
        // Cancel rejects the dialog and writes nothing; no kjsz.ini appears in the fresh folder.
        m_form->cancel();
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(LayoutStore::iniPath()));
    }

    void menuItemOpensIt()
    {
        QString opened;
        // The fake runner records which dialog was to run modally and returns Rejected at once, so
        // the test does not wait on it.
        ModalRunner::setRunner([&opened](QDialog &dialog) {
            opened = dialog.objectName();
            return int(QDialog::Rejected);
        });
        MainWindow main;
        main.openPageSetup();
        QCOMPARE(opened, s("fmpage_setup"));
    }
};

// A full application object, since the tests create widgets.
QTEST_MAIN(TestPageSetup)
#include "test_pagesetup.moc"
