#pragma once

#include <QAccessibleWidget>

#include <optional>

class QLineEdit;

// What a screen reader sees of a QLineEdit: the same as Qt's own interface, except that the text
// attributes come as one run over the whole text. Qt keeps its own line edit interface private, so
// this one delegates to the public QLineEdit.
//
// Qt 6.4 workaround: Qt 6.4 reports an empty attribute run at every offset (start = end = offset),
// and Orca, which cuts the text it speaks into those runs, then drops the last character: "80
// ausgewählt." for "800". Removable with the first Qt whose line edit reports a run that covers
// its offset: none up to Qt 6.4.2; the listening test hears the difference.
class AccessibleLineEdit : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit AccessibleLineEdit(QLineEdit *edit);

    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString &text) override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface, offered by fields that take edits: as typed, never with a
    // control character.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    QLineEdit *lineEdit() const;
    // The text as a screen reader may read it: nothing of a password.
    bool TextIsReadable() const;
    // The offset a text-at-offset question is about (-2 stands for the cursor's), or none where the
    // text may not be read: then no range either.
    std::optional<int> ReadableOffset(int offset, int *startOffset, int *endOffset) const;
};
