#include "DocumentSave.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>

QString KeepDocument(QWidget *parent, const DocumentOffer &offer,
                     const std::function<QByteArray(const QString &fileName)> &contents,
                     const std::function<void(const QString &fileName, const QByteArray &contents)> &write)
{
    const QString fileName = QFileDialog::getSaveFileName(parent, offer.Caption, offer.SuggestedPath, offer.Filter);
    // Made only once the name is known: a document that cannot be made never touches the folder.
    if (!fileName.isEmpty())
        write(fileName, contents(fileName));
    return fileName;
}

void PutOnClipboard(QMimeData *data)
{
    QGuiApplication::clipboard()->setMimeData(data);
}
