#pragma once

// Where a drag cannot work, it never starts. In the browser a drag (of text selected in the info
// box, say) waits inside its own event loop until dropped, which the page cannot run: the page
// froze. There no drag starts, however far the mouse moves; on the desktop drags work as ever.
// Call once the application object exists.
void KeepDragsFromStarting();
