#pragma once

#include <QString>

class QObject;

// A message for the operator, as the layers without widgets hand it to their caller or tell it.
struct OperatorMessage
{
    enum class Kind { Plain, Information, Warning, Error };

    Kind kind = Kind::Plain;
    QString caption;
    QString text;

    bool isEmpty() const { return text.isEmpty(); }
};

// What the layers without widgets tell the operator or ask, where the message is said deep in a routine
// that many forms call: they say it here, and the widgets layer shows it (as the message layer's boxes,
// which tests answer). A rule whose caller can show the message hands it back instead.
namespace OperatorMessages {

class Presenter
{
public:
    virtual ~Presenter() = default;
    // `context` is the object the message belongs to (a form), or none.
    virtual void tell(QObject *context, const OperatorMessage &message) = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask(QObject *context, const QString &caption, const QString &text) = 0;
};

// The widgets layer installs its presenter as it is loaded. Without one a message goes to the log and a
// question is answered No, which changes nothing.
void setPresenter(Presenter *presenter);

void tell(QObject *context, const OperatorMessage &message);
// A plain message under the application's title.
void showMessage(QObject *context, const QString &text);
void warning(QObject *context, const QString &caption, const QString &text);
bool question(QObject *context, const QString &caption, const QString &text);

// The application's title: the caption of plain messages. It is kept here rather than as Qt's
// application display name, which the window system would append to every window's title.
void setApplicationTitle(const QString &title);
QString applicationTitle();

} // namespace OperatorMessages
