#pragma once

#include "frame/systemsettings.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAbstractButton;
class QModelIndex;
class QSqlQueryModel;
class QSqlTableModel;
class QTableView;

namespace Ui {
class SystemSettingsForm;
}

// What the settings form asks of the windows around it.
struct SystemSetHooks
{
    std::function<void(const QString &)> showCompanyName; // main window caption and first status panel
    std::function<void()> relabelMenu;                    // the main menu takes the renamed captions
    std::function<void(QWidget *)> showConnectForm;
    std::function<void(QWidget *)> showDatabaseForm; // backup and restore
};

// The system settings form: the settings table, the shifts and record marks, the field and menu
// captions, and the station's database file.
class SystemSettingsForm : public QDialog
{
    Q_OBJECT
public:
    explicit SystemSettingsForm(QWidget *parent = nullptr, SystemSetHooks hooks = {});
    ~SystemSettingsForm() override;

    void loadSettings();
    void saveSettings(); // 确定
    void cancel();       // 取消

    // 单号处理, 计价处理 and 称重模式 rules.
    void chooseAutomaticNumbers();
    void chooseManualNumbers();
    void chooseNoNumbers();
    void toggleRounding();
    void chooseAutomaticMode();
    void chooseNormalMode();
    void chooseCommandMode();

    // 字段名称重新设置
    void selectFieldTable(int index);
    void pickFieldCaption(const QModelIndex &index);
    void saveFieldCaption();
    // 菜单名称设置
    void pickMenuCaption(const QModelIndex &index);
    void saveMenuCaption();
    // 数据库处理设置
    void disconnectDatabase();
    void chooseDatabaseFile();
    void chooseSyncDatabaseFile();
    void saveDatabasePaths();
    void openDatabaseMaintenance();

    // The table the field-caption grid lists (the hidden list's code).
    QString fieldCaptionTable() const { return m_fieldTable; }
    QString accessPath() const { return m_accessPath; }
    QSqlTableModel *shiftsModel() const { return m_shifts; }
    QSqlTableModel *recordMarksModel() const { return m_marks; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    template <typename T> T *control(const QString &name) const;
    QString controlText(const QString &name) const;
    void setControlText(const QString &name, const QString &text);
    std::optional<QString> valueOf(const SystemSettings::SettingControl &c) const;
    void load(const SystemSettings::SettingControl &c, const QString &value);
    void select(QAbstractButton *button, bool selected);
    void runClickRule(const QString &controlName);
    void setNumberingEnabled(bool enabled);
    SystemSettings::Values currentValues() const;
    void applyInitialValues();
    void placeAutoTakeFieldsForPlainEdition();
    void loadFieldTables();
    void listFieldCaptions();
    void listMenuCaptions();
    void openRecordTable(QSqlTableModel *&model, QTableView *view, const QString &table,
                         const QStringList &titles);
    void wireNavigator(int number, QSqlTableModel *const &model, QTableView *view);
    QString chooseFile();
    bool writeIniValues(QStringList *failures);
    // Values that no file can take as they stand (a template name with a path, a line break for an INI
    // file): says which and returns true; nothing is saved then.
    bool refuseUnwritableValues(const SystemSettings::Values &now);

    std::unique_ptr<Ui::SystemSettingsForm> ui;
    SystemSetHooks m_hooks;
    SystemSettings::Values m_loaded;  // the values as stored
    SystemSettings::Values m_asShown; // the controls' values right after loading
    QSqlQueryModel *m_fieldModel = nullptr;
    QSqlQueryModel *m_menuModel = nullptr;
    QSqlTableModel *m_shifts = nullptr;
    QSqlTableModel *m_marks = nullptr;
    QString m_fieldTable;
    QString m_accessPath;
    bool m_shown = false;
};

// The hooks of the real program: `parent` is the main window when the menu opens the form.
SystemSetHooks mainWindowHooks(QWidget *parent);
// Creates the form, shows it modally and frees it when it closes.
void ShowSystemSettingsForm(QWidget *parent);
