#pragma once

#include <functional>

class QDialog;

// Every modal form of the frame is run through here, so that a test can drive a dialog's handlers
// instead of entering its event loop.
namespace ModalRunner {

using Runner = std::function<int(QDialog &)>;

// Runs the dialog modally (QDialog::exec) or hands it to the test's runner; returns the result. Under
// the message layer's test mode without a runner the dialog is not shown and the result is Rejected.
int run(QDialog &dialog);

// A test's runner; an empty one restores exec().
void setRunner(Runner runner);

} // namespace ModalRunner
