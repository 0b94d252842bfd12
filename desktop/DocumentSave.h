#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

// What a save offers the user: the save dialog's caption, the folder and name it starts with,
// and its file types.
struct DocumentOffer {
    QString Caption;
    QString SuggestedPath;
    QString Filter;
};

// Keeps a document the program made where the user wants it. On the desktop: asks with the save
// dialog (whose own event loop holds a flight, as an error box does) and, unless the user
// cancels, writes contents(name) under the chosen name with write (whole or not at all). In the
// browser, which has no folders to offer: hands contents(name) to the browser as a download
// under the suggested name. Either may throw. Returns the name the document was kept under, empty where
// the user cancelled.
QString KeepDocument(QWidget *parent, const DocumentOffer &offer,
                     const std::function<QByteArray(const QString &fileName)> &contents,
                     const std::function<void(const QString &fileName, const QByteArray &contents)> &write);

// Puts the data on the system's clipboard, which takes it over: on the desktop through Qt's
// clipboard, in the browser on the browser's, every form of it together (plain text, HTML, a
// picture as PNG), as the page's copy does.
void PutOnClipboard(QMimeData *data);
