/*
 * Blocks in exec, then calls closed while the box still exists.
 */
#include "ModalBox.h"

#include <QMessageBox>

void ShowModalBox(std::unique_ptr<QMessageBox> box, std::function<void(QAbstractButton *clicked)> closed)
{
    box->exec();
    if (closed)
        closed(box->clickedButton());
}
