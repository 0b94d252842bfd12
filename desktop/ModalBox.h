#pragma once

#include <functional>
#include <memory>

class QAbstractButton;
class QMessageBox;

// Shows a box over every window of the program until the user closes it, then calls closed with
// the button that closed it. On the desktop the call waits inside until then: the box's own event
// loop holds a flight and the caller's remaining steps. In the browser, whose page cannot wait
// inside a handler without a large suspending build of the whole program, the call returns at
// once, the box stays up, a flight holds while it is (the run loop looks for a modal box), and
// the box deletes itself once closed. So nothing the caller does after the call may depend on
// the box having closed: what depends on the answer belongs in closed, which must not throw.
void ShowModalBox(std::unique_ptr<QMessageBox> box, std::function<void(QAbstractButton *clicked)> closed = {});
