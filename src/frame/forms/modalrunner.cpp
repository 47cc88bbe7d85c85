#include "frame/forms/modalrunner.h"

#include "platform/widgets/messagelayer.h"

#include <QDialog>

namespace {
ModalRunner::Runner &testRunner()
{
    static ModalRunner::Runner runner;
    return runner;
}
} // namespace

namespace ModalRunner {

int run(QDialog &dialog)
{
    if (testRunner())
        return testRunner()(dialog);
    // A test that drives no dialog gets it closed at once, as its cancel button would.
    if (MessageLayer::testMode())
        return QDialog::Rejected;
    return dialog.exec();
}

void setRunner(Runner runner)
{
    testRunner() = std::move(runner);
}

} // namespace ModalRunner
