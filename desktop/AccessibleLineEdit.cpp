#include "AccessibleLineEdit.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>
#include <optional>

namespace {

// Qt 6.4 workaround: Qt 6.4's AT-SPI bridge pads an insert whose length exceeds its text with
// whatever memory held, before the text reaches us; a control character has no business in a line
// edit and is refused as a whole. Removable with the first Qt whose bridge inserts only the text
// it was given: none up to Qt 6.4.2.
bool HoldsControlCharacter(const QString &text)
{
    // Tabs, line breaks and NUL are in this category too. Empty text holds none, so deletions
    // pass.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

AccessibleLineEdit::AccessibleLineEdit(QLineEdit *edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
    // Objects connected to these two signals are reported as controlled by the field.
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit *AccessibleLineEdit::lineEdit() const
{
    // The cast holds because the constructor takes nothing but a QLineEdit.
    return static_cast<QLineEdit *>(widget());
}

bool AccessibleLineEdit::TextIsReadable() const
{
    // Password, NoEcho and PasswordEchoOnEdit all count as unreadable, the last even while it
    // shows what is being typed.
    return lineEdit()->echoMode() == QLineEdit::Normal;
}

QString AccessibleLineEdit::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value) {
        // NoEcho shows nothing on the screen, so the value is empty; the other hidden modes give
        // one asterisk for each UTF-16 unit, "abcd" as "****".
        if (lineEdit()->echoMode() == QLineEdit::NoEcho)
            return {};
        return TextIsReadable() ? lineEdit()->text() : QString(lineEdit()->text().size(), u'*');
    }
    QString result = QAccessibleWidget::text(kind);
    // The placeholder steps in only where the widget has no description of its own.
    if (result.isEmpty() && kind == QAccessible::Description)
        result = lineEdit()->placeholderText();
    return result;
}

void AccessibleLineEdit::setText(QAccessible::Text kind, const QString &text)
{
    if (kind != QAccessible::Value) {
        QAccessibleWidget::setText(kind, text);
        return;
    }
    // QLineEdit::setText() also changes read-only fields, and this path does not depend on the
    // editable interface that interface_cast() withholds, so the check is needed here.
    if (!lineEdit()->isReadOnly() && !HoldsControlCharacter(text))
        lineEdit()->setText(text);
}

QAccessible::State AccessibleLineEdit::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !lineEdit()->isReadOnly();
    state.readOnly = lineEdit()->isReadOnly();
    state.passwordEdit = !TextIsReadable();
    state.selectableText = true;
    return state;
}

void *AccessibleLineEdit::interface_cast(QAccessible::InterfaceType type)
{
    switch (type) {
    case QAccessible::TextInterface:
        // The result travels as void*, and each base class has its own address within the object:
        // without the cast the caller would use the wrong one.
        return static_cast<QAccessibleTextInterface *>(this);
    case QAccessible::EditableTextInterface:
        // Qt 6.4 workaround: Qt 6.4's AT-SPI bridge answers every edit with success, whatever the
        // interface does with it: a read-only field offers no edits at all, so that an edit from
        // outside is refused as one. Removable with the first Qt whose bridge tells a refused edit
        // from one done: none up to Qt 6.4.2.
        return lineEdit()->isReadOnly() ? nullptr : static_cast<QAccessibleEditableTextInterface *>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

void AccessibleLineEdit::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // For a wrong index or no selection, the caller gets the empty range 0 to 0 set above.
    if (selectionIndex != 0 || !lineEdit()->hasSelectedText())
        return;
    *startOffset = lineEdit()->selectionStart();
    *endOffset = lineEdit()->selectionEnd();
}

int AccessibleLineEdit::selectionCount() const
{
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

void AccessibleLineEdit::addSelection(int startOffset, int endOffset)
{
    // A line edit has a single selection, so adding one replaces the present one.
    setSelection(0, startOffset, endOffset);
}

void AccessibleLineEdit::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void AccessibleLineEdit::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // QLineEdit wants a start and a length: offsets 2 and 5 become start 2, length 3. An end
    // before the start gives a negative length, which selects leftwards.
    if (selectionIndex == 0)
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

int AccessibleLineEdit::cursorPosition() const
{
    return lineEdit()->cursorPosition();
}

void AccessibleLineEdit::setCursorPosition(int position)
{
    lineEdit()->setCursorPosition(position);
}

QString AccessibleLineEdit::text(int startOffset, int endOffset) const
{
    // The end is exclusive. Reversed offsets must stop here: mid() takes a length of -1 as "to the
    // end", so 5 and 4 would return the rest of the text.
    if (startOffset > endOffset || !TextIsReadable())
        return {};
    return lineEdit()->text().mid(startOffset, endOffset - startOffset);
}

QString AccessibleLineEdit::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                             int *endOffset) const
{
    // Exactly one side fills the range: ReadableOffset() when it refuses, Qt's implementation
    // otherwise.
    const std::optional<int> at = ReadableOffset(offset, startOffset, endOffset);
    return at ? QAccessibleTextInterface::textBeforeOffset(*at, boundaryType, startOffset, endOffset) : QString();
}

QString AccessibleLineEdit::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                            int *endOffset) const
{
    const std::optional<int> at = ReadableOffset(offset, startOffset, endOffset);
    return at ? QAccessibleTextInterface::textAfterOffset(*at, boundaryType, startOffset, endOffset) : QString();
}

QString AccessibleLineEdit::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                         int *endOffset) const
{
    const std::optional<int> at = ReadableOffset(offset, startOffset, endOffset);
    return at ? QAccessibleTextInterface::textAtOffset(*at, boundaryType, startOffset, endOffset) : QString();
}

std::optional<int> AccessibleLineEdit::ReadableOffset(int offset, int *startOffset, int *endOffset) const
{
    if (!TextIsReadable()) {
        *startOffset = *endOffset = -1;
        return std::nullopt;
    }
    // Offsets other than -2 pass unchanged, out-of-range ones included, and are left to Qt's
    // implementation.
    return offset == -2 ? cursorPosition() : offset;
}

int AccessibleLineEdit::characterCount() const
{
    // Counted in UTF-16 units, as the offsets are.
    return int(lineEdit()->text().size());
}

QRect AccessibleLineEdit::characterRect(int offset) const
{
    // QLineEdit keeps its text layout to itself; its cursor rectangle is public, and the
    // character lies the width of the text between them away from the cursor.
    const QString shown = lineEdit()->displayText();
    // The offset behind the last character has no rectangle. Under NoEcho the displayed text is
    // empty, so no offset has one.
    if (offset < 0 || offset >= shown.size())
        return {};
    const QRect cursor = lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QFontMetrics metrics(lineEdit()->font());
    const int cursorAt = lineEdit()->cursorPosition();
    // With letters 8 pixels wide and the cursor at 5, offset 7 lies 16 pixels to the right and
    // offset 2 lies 24 to the left, hence the minus sign.
    const int between = offset >= cursorAt ? metrics.horizontalAdvance(shown.mid(cursorAt, offset - cursorAt))
                                           : -metrics.horizontalAdvance(shown.mid(offset, cursorAt - offset));
    const QRect local(cursor.center().x() + between, cursor.top(), metrics.horizontalAdvance(shown.at(offset)),
                      cursor.height());
    // Only the corner needs mapping to the screen; the size stays the same.
    return QRect(lineEdit()->mapToGlobal(local.topLeft()), local.size());
}

int AccessibleLineEdit::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = lineEdit()->mapFromGlobal(point);
    if (!lineEdit()->rect().contains(local))
        return -1;
    // This is a position between characters, so it can equal characterCount() for a point behind
    // the text.
    return lineEdit()->cursorPositionAt(local);
}

void AccessibleLineEdit::scrollToSubstring(int startIndex, int endIndex)
{
    // The field scrolls to keep its cursor in view, so the cursor itself is moved. It stays at
    // startIndex, which is why that call comes last.
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

QString AccessibleLineEdit::attributes(int offset, int *startOffset, int *endOffset) const
{
    // A line edit has one look for all its text: one run from start to end (see the class comment).
    const int count = characterCount();
    // An offset equal to the count is accepted, so a cursor behind the last character gets the run
    // too: for "800", offsets 0 to 3 all answer 0 to 3, and 4 answers -1 to -1.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = count;
    // The string is empty for valid and invalid offsets alike; the range tells them apart.
    return {};
}

void AccessibleLineEdit::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void AccessibleLineEdit::insertText(int offset, const QString &text)
{
    // Equal offsets make an empty range, so nothing is replaced and the text goes in before that
    // offset.
    replaceText(offset, offset, text);
}

void AccessibleLineEdit::replaceText(int startOffset, int endOffset, const QString &text)
{
    // Deletions and insertions come through here as well, so these checks hold for all three
    // edits. Read-only is asked again because the field may have changed since the caller fetched
    // the interface.
    if (lineEdit()->isReadOnly() || startOffset < 0 || startOffset > endOffset || HoldsControlCharacter(text))
        return;
    // text() returns a copy, so the edit takes effect only through setText(): "800" with 1, 2 and
    // "5" becomes "850". As the whole content is set anew, the cursor ends up behind the text.
    lineEdit()->setText(lineEdit()->text().replace(startOffset, endOffset - startOffset, text));
}
