#include "ErrorBox.h"

#include "ModalBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTextBoundaryFinder>

#include <memory>
#include <utility>

namespace {

// Wider than this, a word (a file's whole name and path, say) may not fit a line of the box.
constexpr int WidestUnbrokenWord = 300;

// The text with a zero-width break opportunity between the characters of each word too wide for
// a line: the box wraps a long file name like a sentence instead of growing past the screen and
// cutting it off. Words that fit stay whole, and so does every message without such a word.
QString WithBreaksInLongWords(const QString &text, const QFontMetrics &metrics)
{
    QString broken;
    broken.reserve(text.size());
    qsizetype wordStart = 0;
    const auto addWord = [&](qsizetype end) {
        const QString word = text.mid(wordStart, end - wordStart);
        if (metrics.horizontalAdvance(word) <= WidestUnbrokenWord) {
            broken += word;
            return;
        }
        // Between whole characters, never inside a letter with its accent or a surrogate pair.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
        qsizetype from = 0;
        for (qsizetype to = characters.toNextBoundary(); to > 0; to = characters.toNextBoundary()) {
            if (from > 0)
                broken += QChar(0x200B);
            broken += word.mid(from, to - from);
            from = to;
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace()) {
            addWord(i);
            broken += text.at(i);
            wordStart = i + 1;
        }
    }
    addWord(text.size());
    return broken;
}

} // namespace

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
    const QString text = ErrorBoxText(message);
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, parent);
    // Messages quote pasted text: read as markup it could load a file or make a live link.
    box->setTextFormat(Qt::PlainText);
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() != text)
            continue;
        box->setText(WithBreaksInLongWords(text, label->fontMetrics()));
        // A screen reader reads the words whole, not a long one a letter at a time between its breaks.
        label->setAccessibleName(text);
        break;
    }
    ShowModalBox(std::move(box));
}
