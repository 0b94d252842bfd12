#pragma once

class QLineEdit;

// Gives the field Qt's own context menu without the shortcuts written beside its entries, for a
// field whose key filter refuses those keys: the menu would promise what the keys do not do.
// The entries act as before; a paste from the menu changes the text as any paste does.
void OfferMenuWithoutShortcuts(QLineEdit *edit);
