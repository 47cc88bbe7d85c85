#pragma once

#include "masterdata/boximport.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

namespace Ui {
class BoxImportForm;
}

// The import form that all seven file kinds share: a path, a memo of what was read and found, a
// progress bar, 确 定 and 取消.
class BoxImportForm : public QDialog {
    Q_OBJECT
public:
    explicit BoxImportForm(BoxImport::Kind kind, QWidget *parent = nullptr);
    ~BoxImportForm() override;

    BoxImport::Kind kind() const { return m_kind; }

    // 查找文件: the chosen file, or empty when the dialog is cancelled.
    void Button3Click();
    // 确 定: runs the import.
    void Button1Click();
    // 取消
    void suiButton1Click();

    QLineEdit *pathEdit() const;
    QPlainTextEdit *memo() const;
    QProgressBar *progressBar() const;
    QStringList memoLines() const;
    // The outcome of the last import pass (none before one ran).
    const BoxImport::Outcome &lastOutcome() const { return m_outcome; }

    // Not while an import runs: it finishes (or rolls back) first.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void addMemo(const QStringList &lines);
    void setRunning(bool running);

    std::unique_ptr<Ui::BoxImportForm> ui;
    BoxImport::Kind m_kind;
    BoxImport::Outcome m_outcome;
    bool m_running = false;
};

// The seven forms by the names their callers use.
class TFmoutfile : public BoxImportForm {
public:
    explicit TFmoutfile(QWidget *parent = nullptr) : BoxImportForm(BoxImport::Kind::Shipping, parent) {}
};
class TFmunitinputfilecscp : public BoxImportForm {
public:
    explicit TFmunitinputfilecscp(QWidget *parent = nullptr)
        : BoxImportForm(BoxImport::Kind::SpecialProduct, parent) {}
};
class TFmunitinputfile : public BoxImportForm {
public:
    explicit TFmunitinputfile(QWidget *parent = nullptr) : BoxImportForm(BoxImport::Kind::Picker, parent) {}
};
class TFmoutfile_product : public BoxImportForm {
public:
    explicit TFmoutfile_product(QWidget *parent = nullptr)
        : BoxImportForm(BoxImport::Kind::Product, parent) {}
};
class TFmunitinputfile_hmd : public BoxImportForm {
public:
    explicit TFmunitinputfile_hmd(QWidget *parent = nullptr)
        : BoxImportForm(BoxImport::Kind::Blacklist, parent) {}
};
class TFmunitboxreturnfile : public BoxImportForm {
public:
    explicit TFmunitboxreturnfile(QWidget *parent = nullptr)
        : BoxImportForm(BoxImport::Kind::TurnoverBox, parent) {}
};
class TFmunitinputfile_jhry_fhd : public BoxImportForm {
public:
    explicit TFmunitinputfile_jhry_fhd(QWidget *parent = nullptr)
        : BoxImportForm(BoxImport::Kind::PickerPerNote, parent) {}
};

// Opens the import form of `kind` modally and discards it (the 导入 buttons of the box-check forms).
int ShowBoxImport(BoxImport::Kind kind, QWidget *parent);
