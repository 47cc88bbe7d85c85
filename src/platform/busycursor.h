#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

// A wait that takes longer than a moment shows the busy cursor while the window waits for it.
class BusyCursor
{
public:
    BusyCursor()
        : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
                  QGuiApplication::platformName() != QLatin1String("offscreen"))
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    }
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_shown;
};
