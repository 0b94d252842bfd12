#include "MenuWithoutShortcuts.h"

#include <QLineEdit>
#include <QMenu>

void OfferMenuWithoutShortcuts(QLineEdit *edit)
{
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [edit](const QPoint &at) {
        QMenu *menu = edit->createStandardContextMenu();
        // Qt writes a shortcut after a tab in the entry's text.
        for (QAction *action : menu->actions())
            action->setText(action->text().section(u'\t', 0, 0));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(edit->mapToGlobal(at));
    });
}
