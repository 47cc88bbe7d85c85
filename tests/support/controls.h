#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

// The control of a form by its objectName; a missing one ends the test at once with its name, since
// every later step of the test would only fail more obscurely.
template <typename T> T *requireControl(const QObject &form, const char *name)
{
    T *control = form.findChild<T *>(QString::fromUtf8(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}

template <typename T = QWidget> T *requireControl(const QObject &form, const QString &name)
{
    T *control = form.findChild<T *>(name);
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return control;
}
