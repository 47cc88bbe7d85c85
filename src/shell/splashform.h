#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The splash window: borderless and centred, the product title, the version and a progress bar.
// Its first activation runs the start-up steps.
class SplashForm : public QWidget
{
    Q_OBJECT
public:
    explicit SplashForm(QWidget *parent = nullptr);

    // Runs the start-up steps once; false when the program must end.
    bool runStartupOnce();

    QProgressBar *progressBar() const { return m_progress; }

private:
    QLabel *m_version = nullptr;
    QProgressBar *m_progress = nullptr;
    bool m_activated = false;
};
