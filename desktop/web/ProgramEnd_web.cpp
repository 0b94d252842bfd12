#include "ProgramEnd.h"

#include <QGuiApplication>

#include <emscripten.h>

namespace {

// The page that embeds the program may take over (its hook); otherwise the page's content gives
// way to a short text with a link that loads the program afresh. Built from elements and
// constant text, never from markup. JavaScript, which the C++ layout would break; the macro brings its own
// semicolon.
// clang-format off
EM_JS(void, ShowProgramEnded, (), {
    if (typeof window.kreisbahnenEnded === "function") {
        window.kreisbahnenEnded();
        return;
    }
    const text = document.createElement("p");
    text.textContent = "Kreisbahnen ist beendet. ";
    const again = document.createElement("a");
    again.href = window.location.href;
    again.textContent = "Kreisbahnen neu starten";
    text.appendChild(again);
    document.body.replaceChildren(text);
    document.title = "Kreisbahnen ist beendet";
})
// clang-format on

} // namespace

void PrepareProgramEnd(QGuiApplication &application)
{
    // The last window closed is the end: the event loop in the browser never returns to main.
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application, [] { ShowProgramEnded(); });
}
