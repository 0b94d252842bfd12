#pragma once

// Lets what a click started run to its end, where it does not end inside the click. On the
// desktop a flight and an error box end inside the click that started them: nothing to do. In
// the browser a flight goes on in the page's timer and a box returns at once, so the page is
// handed back until no flight flies and no box is up (a box watcher closes it), for a minute at
// most.
void FinishClick();
