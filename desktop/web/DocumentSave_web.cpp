#include "DocumentSave.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <emscripten.h>

#include <memory>

namespace {

// One ClipboardItem with every form the data has: the browser's clipboard takes one item at a
// time, and Qt 6.4's own clipboard offers each form as an item of its own, which Chromium refuses
// whole. The bytes are copied out of the program's memory before the call returns. Where the
// browser refuses (no permission, the page not focused), the console says why; the program has
// no way to learn of it in time. JavaScript, which the C++ layout would break; the macro brings
// its own semicolon.
// clang-format off
EM_JS(void, WriteClipboard, (const char *text, int textLength, const char *html, int htmlLength,
                             const char *png, int pngLength), {
    const forms = {};
    const add = (type, start, length) => {
        if (length > 0)
            forms[type] = new Blob([HEAPU8.slice(start, start + length)], {type: type});
    };
    add("text/plain", text, textLength);
    add("text/html", html, htmlLength);
    add("image/png", png, pngLength);
    navigator.clipboard.write([new ClipboardItem(forms)]).catch((error) => {
        console.warn("Kreisbahnen: the clipboard refused the copy: " + error);
    });
})

EM_JS(bool, HasClipboardItems, (), {
    return typeof navigator.clipboard !== "undefined" && typeof navigator.clipboard.write === "function"
        && typeof ClipboardItem === "function";
})
// clang-format on

int LengthOf(const QByteArray &bytes)
{
    return static_cast<int>(bytes.size());
}

} // namespace

QString KeepDocument(QWidget *, const DocumentOffer &offer,
                     const std::function<QByteArray(const QString &fileName)> &contents,
                     const std::function<void(const QString &, const QByteArray &)> &)
{
    // The browser asks where to keep it, or keeps it in its downloads, as its user has set it.
    const QString fileName = QFileInfo(offer.SuggestedPath).fileName();
    QFileDialog::saveFileContent(contents(fileName), fileName);
    return fileName;
}

void PutOnClipboard(QMimeData *data)
{
    std::unique_ptr<QMimeData> owned(data);
    if (!HasClipboardItems()) {
        // An older browser: Qt's clipboard, which goes through the page's copy event.
        QGuiApplication::clipboard()->setMimeData(owned.release());
        return;
    }
    const QByteArray text = data->hasText() ? data->text().toUtf8() : QByteArray();
    const QByteArray html = data->hasHtml() ? data->html().toUtf8() : QByteArray();
    QByteArray png;
    if (data->hasImage()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        qvariant_cast<QImage>(data->imageData()).save(&buffer, "PNG");
    }
    WriteClipboard(text.constData(), LengthOf(text), html.constData(), LengthOf(html), png.constData(), LengthOf(png));
}
