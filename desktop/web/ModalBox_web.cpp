#include "ModalBox.h"

#include <QMessageBox>

#include <utility>

void ShowModalBox(std::unique_ptr<QMessageBox> box, std::function<void(QAbstractButton *clicked)> closed)
{
    QMessageBox *shown = box.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    // Over every window, as the desktop's box is: the Messreihe waits for it too.
    shown->setWindowModality(Qt::ApplicationModal);
    if (closed)
        QObject::connect(shown, &QMessageBox::finished, shown,
                         [shown, answer = std::move(closed)] { answer(shown->clickedButton()); });
    shown->show();
}
