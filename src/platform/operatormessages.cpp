/*
 * Routes operator messages and questions to one process-wide Presenter set by setPresenter, which
 * keeps the pointer but does not own it. With none installed, messages go to qWarning and
 * questions are answered No. Plain messages take their caption from a title held in a
 * function-local static that setApplicationTitle replaces.
 */
#include "platform/operatormessages.h"

#include <QtGlobal>

namespace {

OperatorMessages::Presenter *g_presenter = nullptr;

// Built on first use, so it exists whenever the title is first read or set.
QString &title()
{
    static QString t = QStringLiteral("Ponderix");
    return t;
}

} // namespace

namespace OperatorMessages {

void setPresenter(Presenter *presenter)
{
    g_presenter = presenter;
}

void tell(QObject *context, const OperatorMessage &message)
{
    if (g_presenter)
        g_presenter->tell(context, message);
    else
        qWarning("%s: %s", qUtf8Printable(message.caption), qUtf8Printable(message.text));
}

void showMessage(QObject *context, const QString &text)
{
    tell(context, {OperatorMessage::Kind::Plain, applicationTitle(), text});
}

void warning(QObject *context, const QString &caption, const QString &text)
{
    tell(context, {OperatorMessage::Kind::Warning, caption, text});
}

bool question(QObject *context, const QString &caption, const QString &text)
{
    if (g_presenter)
        return g_presenter->ask(context, caption, text);
    qWarning("%s: %s (answered No)", qUtf8Printable(caption), qUtf8Printable(text));
    return false;
}

void setApplicationTitle(const QString &t)
{
    title() = t;
}

QString applicationTitle()
{
    return title();
}

} // namespace OperatorMessages
