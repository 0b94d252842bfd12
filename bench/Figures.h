#pragma once

#include <QByteArray>

#include <clocale>
#include <cstdio>
#include <cstdlib>

// Figures pass as text from a benchmark to its parent process or to bench/run_benchmarks.sh. The
// application object sets the C library's number format to the user's, and a German one writes
// "0,4919", which a reader in any other format takes for 0. So the benchmarks write their figures
// with a full stop under every locale, and a figure that cannot be read ends the benchmark.

// Call once the application object exists. The program measured formats no numbers through the
// C library, so nothing of it changes.
inline void WriteFiguresWithFullStop()
{
    std::setlocale(LC_NUMERIC, "C");
}

// The figure in text (blanks around it allowed), read with a full stop whatever the locale; text
// that holds no such figure ends the benchmark, naming what it is and where it came from.
inline double ReadFigure(const QByteArray &text, const char *program, const char *what)
{
    bool read = false;
    const double figure = text.toDouble(&read);
    if (!read) {
        std::fprintf(stderr, "%s: cannot read %s from \"%s\"\n", program, what, text.constData());
        std::exit(1);
    }
    return figure;
}
