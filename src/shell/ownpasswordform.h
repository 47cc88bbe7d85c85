#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class OwnPasswordForm;
}

// The logged-in operator changes the own name and password after giving the current password. At the
// first login of an operator who has no password yet it sets that password (no current one is asked),
// and the login goes on only once one is stored.
class OwnPasswordForm : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { ChangeOwn, FirstPassword };
    explicit OwnPasswordForm(QWidget *parent = nullptr, Mode mode = Mode::ChangeOwn);
    ~OwnPasswordForm() override;

    void saveNameAndPassword(); // 确认

private:
    void warn(const QString &text, QWidget *focus);

    std::unique_ptr<Ui::OwnPasswordForm> ui;
    Mode m_mode;
    QString m_shownName; // the name the form opened with
};
