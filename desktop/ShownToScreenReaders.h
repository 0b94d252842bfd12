#pragma once

class QWidget;

// Tells screen readers whole when the widget and what it holds are shown or hidden.
//
// Qt 6.4 workaround: Qt 6.4 tells the accessibility bus of Linux only that they are "showing" or
// not, never "visible": a screen reader that noted them hidden (Orca, reviewing the window) keeps
// them invisible and then skips them, shown as they are. Removable, linux/ShownToScreenReaders_atspi.cpp
// with it, with the first Qt that sends the "visible" state too: none up to Qt 6.4.2.
void ReportShownAndHidden(QWidget *widget);
