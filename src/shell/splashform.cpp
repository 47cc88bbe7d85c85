/*
 * Builds a fixed-size, frameless splash window centred on the primary screen, with two title
 * labels, a version label and a progress bar. runStartupOnce hands RunStartupSteps hooks that move
 * the bar and replace the version text. m_activated makes only the first call run the steps.
 */
#include "shell/splashform.h"

#include "frame/forms/startup.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

SplashForm::SplashForm(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmInit"));
    // The size is fixed before the centring at the end, which relies on rect() being 480 by 280.
    setFixedSize(480, 280);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x79));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 0);
    auto *small = new QLabel(QStringLiteral("Ponderix"), this);
    small->setObjectName(QStringLiteral("Label1"));
    auto *large = new QLabel(QStringLiteral("Ponderix"), this);
    large->setObjectName(QStringLiteral("Label2"));
    QFont big = large->font();
    big.setPointSize(30);
    big.setBold(true);
    large->setFont(big);
    large->setAlignment(Qt::AlignCenter);
    m_version = new QLabel(QStringLiteral("VERSION 6.02"), this);
    m_version->setObjectName(QStringLiteral("lbVersion"));
    m_version->setAlignment(Qt::AlignRight);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // setProgress values are shown as given on a 0..100 scale.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(12);
    layout->addWidget(small);
    layout->addStretch();
    layout->addWidget(large);
    layout->addStretch();
    layout->addWidget(m_version);
    layout->addWidget(m_progress);

    // Aligning the window's centre with the screen's puts its top-left corner 240 pixels left of
    // and 140 above the screen centre.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

bool SplashForm::runStartupOnce()
{
    // A second call returns true without running the steps again, whatever the first run returned.
    if (m_activated)
        return true;
    m_activated = true;
    StartupHooks hooks = defaultStartupHooks();
    hooks.setProgress = [this](int value) {
        m_progress->setValue(value);
        // repaint draws the new value at once rather than waiting for the event loop.
        repaint();
    };
    hooks.showVersion = [this](const QString &text) { m_version->setText(text); };
    // Only StartupOutcome::Continue lets the program go on.
    return RunStartupSteps(hooks) == StartupOutcome::Continue;
}
