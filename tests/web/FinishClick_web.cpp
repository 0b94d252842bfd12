#include "FinishClick.h"

#include "OrbitRun.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <emscripten.h>

void FinishClick()
{
    const QDeadlineTimer deadline(60'000);
    // Asleep, the test hands the page back: its timers advance the flights and poll for boxes.
    while ((RunFlies() || QApplication::activeModalWidget()) && !deadline.hasExpired())
        emscripten_sleep(5);
}
