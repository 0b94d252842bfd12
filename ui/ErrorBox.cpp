#include "ErrorBox.h"

#include "ModalBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <memory>
#include <utility>

QString ApplicationTitle()
{
    const QString fileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString name = fileName.section(u'.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(const QString &message)
{
    return message.endsWith(u'.') ? message : message + u'.';
}

void ShowErrorBox(QWidget *parent, const QString &message)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(message),
                                             QMessageBox::Ok, parent);
    // Messages quote pasted text: read as markup it could load a file or make a live link.
    box->setTextFormat(Qt::PlainText);
    ShowModalBox(std::move(box));
}
