#include "FlightRecord.h"
#include "Kepler.h"
#include "MeasurementSeries.h"
#include "MeasurementWindow.h"
#include "WindowFixture.h"
#include "Worksheet.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The independent figures: Kepler's third law with the tests' own GM, and the mass it implies.
const double LawRatio = 4 * std::numbers::pi * std::numbers::pi / KeplerGM * 1e18; // s² / (1000 km)³
const double EarthMass = KeplerGM / 6.674e-11 / 1e24;                              // 10²⁴ kg

// A flight at this height as the program records it: the speed and period of a circular orbit.
FlightRecord Flight(double altitudeKm)
{
    const double r = OrbitRadius(altitudeKm);
    return RecordFlight(altitudeKm * 1000, std::sqrt(KeplerGM / r),
                        static_cast<std::int64_t>(std::llround(KeplerPeriod(r))));
}

// count rows from 400 km up, spread over the program's heights: each its own period.
void Fill(MeasurementSeries &series, int count)
{
    for (int i = 0; i < count; ++i)
        series.Add(Flight(std::round(400 + i * (49000.0 / std::max(count - 1, 1)))));
}

struct Word {
    int Page = 0;
    QRectF Box; // pt, from the page's top left
    QString Text;
};

// What a program prints, or a failure's description in Error.
QByteArray Run(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = program + " (poppler-utils) failed: " + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return process.readAllStandardOutput();
}

// Every word poppler finds on the sheet, with its box.
QList<Word> WordsOf(const QString &fileName, QString *error)
{
    const QString html = QString::fromUtf8(Run("pdftotext", {"-bbox", fileName, "-"}, error));
    QList<Word> words;
    int page = 0;
    static const QRegularExpression item(
        R"x(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)x");
    for (const QRegularExpressionMatch &match : item.globalMatch(html)) {
        if (match.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        QString text = match.captured(5);
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        words.append({page,
                      QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                             QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())),
                      text});
    }
    return words;
}

// The sheet's text page by page, every run of white space one space.
QStringList PagesOf(const QString &fileName, QString *error)
{
    QStringList pages = QString::fromUtf8(Run("pdftotext", {fileName, "-"}, error)).split(u'\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    for (QString &page : pages)
        page = page.replace(QChar::Nbsp, u' ').simplified();
    return pages;
}

// The sizes in pt of all text the sheet's pages draw, read from their content streams: the font
// size each Tf sets, times the scale of the transformation in force where the text is shown.
QList<double> TextSizes(const QByteArray &pdf)
{
    QList<double> sizes;
    qsizetype from = 0;
    while (true) {
        qsizetype start = pdf.indexOf("stream", from);
        if (start < 0)
            break;
        start += 6;
        if (pdf.mid(start, 2) == "\r\n")
            start += 2;
        else if (pdf.mid(start, 1) == "\n")
            start += 1;
        const qsizetype end = pdf.indexOf("endstream", start);
        if (end < 0)
            break;
        from = end + 9;
        // Only the packed streams: the dictionary in front of this one says so.
        const qsizetype object = pdf.lastIndexOf(" obj", start);
        if (object < 0 || !pdf.mid(object, start - object).contains("/FlateDecode"))
            continue;
        QByteArray packed = pdf.mid(start, end - start);
        // qUncompress wants the unpacked size in front; it grows its buffer where that is too small.
        const quint32 guess = static_cast<quint32>(packed.size() * 8);
        packed.prepend(char(guess & 0xff)).prepend(char((guess >> 8) & 0xff));
        packed.prepend(char((guess >> 16) & 0xff)).prepend(char((guess >> 24) & 0xff));
        const QByteArray content = qUncompress(packed);
        if (!content.contains("\nBT\n"))
            continue;
        // a b c d of the current transformation, its stack, and the text matrix's.
        using Matrix = std::array<double, 4>;
        Matrix current{1, 0, 0, 1};
        Matrix text{1, 0, 0, 1};
        QList<Matrix> saved;
        QList<double> operands;
        double fontSize = 0;
        const auto scale = [](const Matrix &m) { return std::sqrt(std::abs(m[0] * m[3] - m[1] * m[2])); };
        for (const QByteArray &token : content.simplified().split(' ')) {
            bool number = false;
            const double value = token.toDouble(&number);
            if (number) {
                operands << value;
                continue;
            }
            if (token == "q") {
                saved << current;
            } else if (token == "Q" && !saved.isEmpty()) {
                current = saved.takeLast();
            } else if (token == "cm" && operands.size() >= 6) {
                const double a = operands[operands.size() - 6], b = operands[operands.size() - 5];
                const double c = operands[operands.size() - 4], d = operands[operands.size() - 3];
                current = {a * current[0] + b * current[2], a * current[1] + b * current[3],
                           c * current[0] + d * current[2], c * current[1] + d * current[3]};
            } else if (token == "Tm" && operands.size() >= 6) {
                text = {operands[operands.size() - 6], operands[operands.size() - 5], operands[operands.size() - 4],
                        operands[operands.size() - 3]};
            } else if (token == "Tf" && !operands.isEmpty()) {
                fontSize = operands.back();
            } else if (token == "Tj" || token == "TJ") {
                sizes << fontSize * scale(current) * scale(text);
            }
            if (!token.startsWith('<') && !token.startsWith('/'))
                operands.clear();
        }
    }
    return sizes;
}

QString Saved(const MeasurementSeries &series, WorksheetKind kind, const QTemporaryDir &folder)
{
    const QString fileName = folder.filePath(WorksheetFileName(kind));
    MeasurementWindow window(const_cast<MeasurementSeries *>(&series));
    window.SaveWorksheetTo(fileName, kind);
    return fileName;
}

// The first number written after this text, as the locale writes it.
double NumberAfter(const QString &page, const QString &before)
{
    const qsizetype at = page.indexOf(before);
    if (at < 0)
        return std::numeric_limits<double>::quiet_NaN();
    static const QRegularExpression number(R"([-\d.,]*\d)");
    return QLocale().toDouble(number.match(page, at + before.size()).captured(0));
}

} // namespace

Q_DECLARE_METATYPE(WorksheetKind)

class TestWorksheet : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void sheetTexts_data();
    void sheetTexts();
    void solutionAnswers();
    void pagesAndRows_data();
    void pagesAndRows();
    void smallestText_data();
    void smallestText();
    void unitsStayWhole();
    void layoutOnThePage_data();
    void layoutOnThePage();
    void fineGridToPlotOn();
    void choiceBeforeTheSaveDialog_data();
    void choiceBeforeTheSaveDialog();
    void failedSaveNamesTheSheet_data();
    void failedSaveNamesTheSheet();
};

void TestWorksheet::sheetTexts_data()
{
    QTest::addColumn<WorksheetKind>("kind");
    QTest::addRow("pupils") << WorksheetKind::Pupils;
    QTest::addRow("solution") << WorksheetKind::Solution;
}

void TestWorksheet::sheetTexts()
{
    QFETCH(WorksheetKind, kind);
    MeasurementSeries series;
    Fill(series, 5);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = Saved(series, kind, folder);
    QString error;
    const QString text = PagesOf(fileName, &error).join(u' ');
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const bool solution = kind == WorksheetKind::Solution;
    QStringList expected{
        solution ? "Kreisbahnen um die Erde: Messreihe – Lösung" : "Kreisbahnen um die Erde: Messreihe",
        "Name:",
        "Datum:",
        "Bahnen im Vergleich",
        "Drittes Keplersches Gesetz: T² über r³",
        "r³ ((1000 km)³)",
        "Aufgaben",
        "1. Berechne für jede Zeile die Umlaufdauer T in Sekunden, den Bahnradius r = Höhe + 6378 km und T² / r³ "
        "(T in s, r in 1000 km). Was fällt dir auf?",
        "2. Trage für jede Zeile T² in h² über r³ in (1000 km)³ in das Diagramm ein und zeichne die Gerade, auf der "
        "die Punkte liegen. Bestimme ihre Steigung.",
        "3. Es gilt T² / r³ = 4π² / (G M) mit G = 6,674 × 10⁻¹¹ m³ / (kg s²). Berechne aus einer Zeile die Masse M "
        "der Erde und trage sie für jede Zeile in die letzte Spalte ein.",
        "4. In welcher Höhe über der Erdoberfläche dauert ein Umlauf genau einen Tag (24 h)?",
        "Höhe (km)",
        "Umlaufdauer (h : m : s)",
        "T² / r³ (s² / (1000 km)³)",
        "Erdmasse M (10²⁴ kg)",
    };
    QStringList absent;
    for (int row = 0; row < series.rowCount(); ++row) {
        for (const int column : {MeasurementSeries::Altitude, MeasurementSeries::SpeedMs, MeasurementSeries::SpeedKmh,
                                 MeasurementSeries::PeriodShown})
            expected << series.CellText(row, column);
        // What the pupils work out themselves is on the solution only.
        QStringList computed;
        for (const int column :
             {MeasurementSeries::PeriodSeconds, MeasurementSeries::Radius, MeasurementSeries::KeplerRatio})
            computed << series.CellText(row, column);
        const FlightRecord &record = series.Rows().at(row);
        const double mass = 4 * std::numbers::pi * std::numbers::pi * std::pow(record.RadiusKm * 1000, 3)
                            / (6.674e-11 * std::pow(static_cast<double>(record.PeriodSeconds), 2)) / 1e24;
        computed << QLocale().toString(mass, 'f', 2);
        (solution ? expected : absent) << computed;
    }
    QStringList missing;
    for (const QString &piece : std::as_const(expected)) {
        if (!text.contains(piece))
            missing << piece;
    }
    QVERIFY2(missing.isEmpty(), qPrintable("missing " + missing.join(" | ") + " in:\n" + text));
    QStringList found;
    for (const QString &piece : std::as_const(absent)) {
        if (text.contains(piece))
            found << piece;
    }
    QVERIFY2(found.isEmpty(), qPrintable("on the pupils' sheet: " + found.join(" | ")));
    QCOMPARE(text.contains("Lösung"), solution);
}

void TestWorksheet::solutionAnswers()
{
    MeasurementSeries series;
    Fill(series, 5);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString error;
    const QString text = PagesOf(Saved(series, WorksheetKind::Solution, folder), &error).join(u' ');
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // 1: the ratios' range, as the rows give it.
    double least = std::numeric_limits<double>::infinity(), most = 0;
    for (const FlightRecord &row : series.Rows()) {
        const double ratio = std::pow(static_cast<double>(row.PeriodSeconds), 2) / std::pow(row.RadiusKm / 1000, 3);
        least = std::min(least, ratio);
        most = std::max(most, ratio);
    }
    QCOMPARE(NumberAfter(text, "fast gleich, zwischen "), std::round(least));
    QCOMPARE(NumberAfter(text, QString("zwischen %1 und ").arg(QLocale().toString(std::round(least), 'f', 0))),
             std::round(most));
    // 2: the line's slope within 0.1 % of the law's.
    const double slope = NumberAfter(text, "Steigung k = ");
    QVERIFY2(std::abs(slope / LawRatio - 1) < 0.001, qPrintable(QString::number(slope) + "\n" + text));
    QCOMPARE(NumberAfter(text, "4π² / (G M) = "), std::round(LawRatio));
    // The same slope as the diagram's axes read it, in h² / (1000 km)³.
    QVERIFY2(std::abs(NumberAfter(text, "(im Diagramm ") / (LawRatio / 3600 / 3600) - 1) < 0.002, qPrintable(text));
    // Its deviation from the law, from a fit of the test's own: Σ x y / Σ x², x = r³, y = T².
    double xy = 0, xx = 0;
    for (const FlightRecord &row : series.Rows()) {
        const double x = std::pow(row.RadiusKm / 1000, 3);
        xy += x * std::pow(static_cast<double>(row.PeriodSeconds), 2);
        xx += x * x;
    }
    const double deviation = (xy / xx / LawRatio - 1) * 100;
    const QString direction = deviation < 0 ? " % weniger als 4π²" : " % mehr als 4π²";
    QVERIFY2(text.contains(direction), qPrintable(text));
    QVERIFY2(std::abs(NumberAfter(text, "; das sind ") - std::abs(deviation)) < 0.0001,
             qPrintable(QString::number(deviation) + "\n" + text));
    // 3: the Earth's mass from the first row within 0.5 %.
    const double mass = NumberAfter(text, " s)²) = ");
    QVERIFY2(std::abs(mass / EarthMass - 1) < 0.005, qPrintable(QString::number(mass) + "\n" + text));
    // 4: the height of a day's orbit: r³ = GM T² / 4π².
    const double dayRadiusKm =
        std::cbrt(KeplerGM * 86400.0 * 86400.0 / (4 * std::numbers::pi * std::numbers::pi)) / 1000;
    const double height = NumberAfter(text, " km, also ");
    QVERIFY2(std::abs(height - (dayRadiusKm - 6378)) < 20, qPrintable(QString::number(height) + "\n" + text));
    // The sidereal day beside it, 23 h 56 min 4 s, and its height: the geostationary orbit,
    // 35,786 km, where the rows show 23 : 56 : 4.
    QVERIFY2(text.contains("Sterntag, 23 h 56 min 4 s = " + QLocale().toString(86164) + " s"), qPrintable(text));
    const double siderealRadiusKm =
        std::cbrt(KeplerGM * 86164.0 * 86164.0 / (4 * std::numbers::pi * std::numbers::pi)) / 1000;
    QVERIFY2(std::abs(siderealRadiusKm - 6378 - 35786) < 2, qPrintable(QString::number(siderealRadiusKm)));
    const double geostationary = NumberAfter(text, "Umlaufdauer, in ");
    QVERIFY2(std::abs(geostationary - (siderealRadiusKm - 6378)) < 20,
             qPrintable(QString::number(geostationary) + "\n" + text));
    QVERIFY2(text.contains("geostationäre Bahn"), qPrintable(text));
}

void TestWorksheet::pagesAndRows_data()
{
    QTest::addColumn<WorksheetKind>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    for (const auto &[kind, name] :
         {std::pair{WorksheetKind::Pupils, "pupils"}, std::pair{WorksheetKind::Solution, "solution"}}) {
        QTest::addRow("%s, no rows", name) << kind << 0 << 1;
        QTest::addRow("%s, 1 row", name) << kind << 1 << 1;
        QTest::addRow("%s, 10 rows", name) << kind << 10 << 1;
        QTest::addRow("%s, 30 rows", name) << kind << 30 << 2;
        // The pupils' taller rows for handwriting need a page more.
        QTest::addRow("%s, 80 rows", name) << kind << 80 << (kind == WorksheetKind::Pupils ? 4 : 3);
    }
}

// Up to ten rows on one A4 page; more go on over the pages, the text never smaller, every row once.
void TestWorksheet::pagesAndRows()
{
    QFETCH(WorksheetKind, kind);
    QFETCH(int, rows);
    QFETCH(int, pages);
    MeasurementSeries series;
    Fill(series, rows);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = Saved(series, kind, folder);
    QString error;
    const QString facts = QString::fromUtf8(Run("pdfinfo", {fileName}, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(facts.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(pages))), qPrintable(facts));
    QVERIFY2(facts.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")),
             qPrintable(facts));
    const QStringList texts = PagesOf(fileName, &error);
    QCOMPARE(texts.size(), pages);
    const QString all = texts.join(u' ');
    // Each row's period once (they all differ); poppler may read "8 : 4 : 8" as "8:4:8".
    static const QRegularExpression colon(R"(\s*:\s*)");
    const QString packed = QString(all).replace(colon, ":");
    for (int row = 0; row < rows; ++row) {
        const QString period = series.CellText(row, MeasurementSeries::PeriodShown).replace(colon, ":");
        const qsizetype count = packed.count(QRegularExpression("(?<![\\d:])" + period + "(?![\\d:])"));
        QVERIFY2(count == 1, qPrintable(QString("%1 on the sheet %2 times").arg(period).arg(count)));
    }
    // Every page with rows on it under the table's header.
    for (const QString &page : texts) {
        if (page.contains(QRegularExpression(R"(\d+ ?: ?\d\d? ?: ?\d)")))
            QVERIFY2(page.contains("Umlaufdauer (h : m : s)"), qPrintable(page));
    }
    QCOMPARE(all.count("Aufgaben"), 1);
    // Pages of a longer sheet are numbered, a single page is not.
    for (int page = 0; page < pages; ++page)
        QCOMPARE(texts.at(page).contains(QString("Seite %1 von %2").arg(page + 1).arg(pages)), pages > 1);
    QCOMPARE(all.contains("Seite"), pages > 1);
}

void TestWorksheet::smallestText_data()
{
    QTest::addColumn<WorksheetKind>("kind");
    QTest::addColumn<int>("rows");
    QTest::addRow("pupils, 1 row") << WorksheetKind::Pupils << 1;
    QTest::addRow("pupils, 30 rows") << WorksheetKind::Pupils << 30;
    QTest::addRow("solution, 1 row") << WorksheetKind::Solution << 1;
    QTest::addRow("solution, 30 rows") << WorksheetKind::Solution << 30;
}

void TestWorksheet::smallestText()
{
    QFETCH(WorksheetKind, kind);
    QFETCH(int, rows);
    MeasurementSeries series;
    Fill(series, rows);
    const QList<double> sizes = TextSizes(SeriesWorksheetPdf(series, kind));
    QVERIFY2(sizes.size() > 100, "the sheet's text was not found in its content streams");
    const double smallest = *std::min_element(sizes.begin(), sizes.end());
    const double largest = *std::max_element(sizes.begin(), sizes.end());
    // Qt sets whole pixels at 300 dpi: 8 pt is 33⅓ pixels, written as 33.
    QVERIFY2(smallest >= 7.9, qPrintable(QString("text of %1 pt").arg(smallest)));
    // The title, as a check that the sizes are read right.
    QVERIFY2(std::abs(largest - 16) < 0.2, qPrintable(QString("largest text %1 pt").arg(largest)));
}

// A header breaks between its words, never inside the unit in brackets.
void TestWorksheet::unitsStayWhole()
{
    MeasurementSeries series;
    Fill(series, 3);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const WorksheetKind kind : {WorksheetKind::Pupils, WorksheetKind::Solution}) {
        QString error;
        const QList<Word> words = WordsOf(Saved(series, kind, folder), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString unit : {"(km)", "(m/s)", "(km/h)", "(h : m : s)", "(s)", "(s² / (1000 km)³)", "(10²⁴ kg)"}) {
            const QStringList parts = unit.split(u' ');
            // The unit's words one after another, on one line.
            bool seen = false;
            for (qsizetype i = 0; i + parts.size() <= words.size() && !seen; ++i) {
                QStringList texts;
                for (qsizetype j = 0; j < parts.size(); ++j)
                    texts << words.at(i + j).Text.split(QChar::Nbsp);
                if (texts.join(u' ') != unit)
                    continue;
                seen = true;
                for (qsizetype j = 1; j < parts.size(); ++j)
                    QVERIFY2(std::abs(words.at(i + j).Box.top() - words.at(i).Box.top()) < 1,
                             qPrintable(unit + " broken after " + words.at(i + j - 1).Text));
            }
            QVERIFY2(seen, qPrintable(unit + " not found whole"));
        }
    }
}

void TestWorksheet::layoutOnThePage_data()
{
    QTest::addColumn<WorksheetKind>("kind");
    QTest::addColumn<int>("rows");
    QTest::addRow("pupils, 10 rows") << WorksheetKind::Pupils << 10;
    QTest::addRow("pupils, 20 rows") << WorksheetKind::Pupils << 20;
    QTest::addRow("pupils, 30 rows") << WorksheetKind::Pupils << 30;
    QTest::addRow("solution, 10 rows") << WorksheetKind::Solution << 10;
    QTest::addRow("solution, 20 rows") << WorksheetKind::Solution << 20;
    QTest::addRow("solution, 30 rows") << WorksheetKind::Solution << 30;
}

// No word over another, and nothing in the 15 mm margins a printer may cut off.
void TestWorksheet::layoutOnThePage()
{
    QFETCH(WorksheetKind, kind);
    QFETCH(int, rows);
    MeasurementSeries series;
    Fill(series, rows);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = Saved(series, kind, folder);
    QString error;
    const QList<Word> words = WordsOf(fileName, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(words.size() > 100);
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Lines of one paragraph touch: their boxes count without the font's air above and below.
        const QRectF a = words.at(i).Box.adjusted(0.5, 1.5, -0.5, -1.5);
        for (qsizetype j = i + 1; j < words.size(); ++j) {
            const QRectF b = words.at(j).Box.adjusted(0.5, 1.5, -0.5, -1.5);
            QVERIFY2(words.at(i).Page != words.at(j).Page || !a.intersects(b),
                     qPrintable(QString("\"%1\" over \"%2\" on page %3")
                                    .arg(words.at(i).Text, words.at(j).Text)
                                    .arg(words.at(i).Page)));
        }
    }

    const QString prefix = folder.filePath("page");
    Run("pdftoppm", {"-r", "50", "-gray", fileName, prefix}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList rendered = QDir(folder.path()).entryList({"page*.pgm"}, QDir::Files, QDir::Name);
    QVERIFY(!rendered.isEmpty());
    for (const QString &name : rendered) {
        const QImage page(folder.filePath(name));
        QVERIFY(!page.isNull());
        // 15 mm at 50 dpi, less a pixel for antialiased edges.
        const int margin = static_cast<int>(15 / 25.4 * 50) - 1;
        const QRect inside(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin);
        int inked = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (!inside.contains(x, y) && qGray(page.pixel(x, y)) < 250)
                    ++inked;
            }
        }
        QVERIFY2(inked == 0, qPrintable(QString("%1 pixels in the margins of %2").arg(inked).arg(name)));
    }
}

// The pupils' diagram is graph paper: between two ticks of each axis, five fine lines to plot by
// eye, a fifth of a step apart, on the ticks' own scale. The solution's has none there, only the
// major grid.
void TestWorksheet::fineGridToPlotOn()
{
    MeasurementSeries series;
    Fill(series, 5);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QList<int> lines;
    for (const WorksheetKind kind : {WorksheetKind::Pupils, WorksheetKind::Solution}) {
        const QString fileName = Saved(series, kind, folder);
        QString error;
        const QList<Word> words = WordsOf(fileName, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Two neighbouring ticks of each axis, by their labels.
        const auto centre = [&](const QString &text) {
            for (const Word &word : words) {
                if (word.Text == text)
                    return word.Box.center();
            }
            return QPointF();
        };
        const QPointF left = centre("50.000"), right = centre("100.000"), low = centre("500"), high = centre("1.000");
        QVERIFY2(!left.isNull() && !right.isNull() && !low.isNull() && !high.isNull(), "tick labels not found");
        Run("pdftoppm", {"-r", "144", "-gray", "-singlefile", fileName, folder.filePath("grid")}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QImage page(folder.filePath("grid.pgm"));
        QVERIFY(!page.isNull());
        const double scale = 144.0 / 72;
        // The grey lines crossed from one tick towards the next, as distances from the first in pixels.
        const auto crossings = [&](QPointF from, QPointF to) {
            QList<double> found;
            const QPointF along = to - from;
            const int steps = static_cast<int>(std::abs(along.x() + along.y()) * scale);
            int start = -1;
            for (int i = 3; i < steps - 3; ++i) {
                const QPointF at = from * scale + along / std::abs(along.x() + along.y()) * i;
                const bool dark = qGray(page.pixel(at.toPoint())) < 245;
                if (dark && start < 0)
                    start = i;
                if (!dark && start >= 0) {
                    found << (start + i - 1) / 2.0;
                    start = -1;
                }
            }
            return found;
        };
        // Across the plot between the two x ticks, halfway between two y ticks, and up between the
        // two y ticks, halfway between two x ticks.
        const double midY = (low.y() + high.y()) / 2, midX = (left.x() + right.x()) / 2;
        const QList<double> across = crossings(QPointF(left.x(), midY), QPointF(right.x(), midY));
        const QList<double> up = crossings(QPointF(midX, low.y()), QPointF(midX, high.y()));
        lines << static_cast<int>(across.size() + up.size());
        if (kind != WorksheetKind::Pupils)
            continue;
        for (const auto &[found, step] :
             {std::pair(across, (right.x() - left.x()) * scale), std::pair(up, (low.y() - high.y()) * scale)}) {
            QCOMPARE(found.size(), 4);
            for (int i = 0; i < 4; ++i)
                QVERIFY2(
                    std::abs(found.at(i) - step * (i + 1) / 5) < 2.5,
                    qPrintable(QString("fine line %1 at %2 px of a %3 px step").arg(i + 1).arg(found.at(i)).arg(step)));
        }
    }
    QVERIFY2(lines.last() <= 2, qPrintable(QString("%1 lines on the solution's diagram").arg(lines.last())));
}

void TestWorksheet::choiceBeforeTheSaveDialog_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("offered");
    QTest::addRow("Return: the pupils' sheet") << "Return"
                                               << "Arbeitsblatt Kreisbahnen (Schülerblatt).pdf";
    QTest::addRow("the solution") << "Lösungsblatt"
                                  << "Arbeitsblatt Kreisbahnen (Lösungsblatt).pdf";
    QTest::addRow("the pupils' sheet") << "Schülerblatt"
                                       << "Arbeitsblatt Kreisbahnen (Schülerblatt).pdf";
    QTest::addRow("Escape: nothing") << "Escape"
                                     << "";
}

// "Arbeitsblatt als PDF speichern …" asks which sheet, by keyboard as by mouse, and the save
// dialog then offers a name that says which.
void TestWorksheet::choiceBeforeTheSaveDialog()
{
    QFETCH(QString, answer);
    QFETCH(QString, offered);
    MeasurementSeries series;
    Fill(series, 3);
    MeasurementWindow window(&series);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString question, buttons, dialogName = "";
    bool dialogSeen = false;
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, poll, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            question = box->text();
            for (QAbstractButton *button : box->buttons())
                buttons += button->text() + u'|';
            if (answer == "Return" || answer == "Escape") {
                QTest::keyClick(box, answer == "Return" ? Qt::Key_Return : Qt::Key_Escape);
                return;
            }
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == answer)
                    button->click();
            }
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialogSeen = true;
            const QStringList chosen = dialog->selectedFiles();
            dialogName = chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).fileName();
            dialog->reject();
        }
    });
    poll->start(10);
    window.SaveWorksheet();
    poll->stop();
    QCOMPARE(question, QStringLiteral("Welches Blatt möchten Sie speichern?"));
    QCOMPARE(buttons, QStringLiteral("Schülerblatt|Lösungsblatt|Abbrechen|"));
    QCOMPARE(dialogSeen, !offered.isEmpty());
    QCOMPARE(dialogName, offered);
}

void TestWorksheet::failedSaveNamesTheSheet_data()
{
    QTest::addColumn<WorksheetKind>("kind");
    QTest::addColumn<QString>("what");
    QTest::addRow("pupils") << WorksheetKind::Pupils << "Das Arbeitsblatt";
    QTest::addRow("solution") << WorksheetKind::Solution << "Das Lösungsblatt";
}

// A sheet that cannot be written says which sheet and why, and leaves nothing behind.
void TestWorksheet::failedSaveNamesTheSheet()
{
    QFETCH(WorksheetKind, kind);
    QFETCH(QString, what);
    MeasurementSeries series;
    Fill(series, 3);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = folder.filePath("fehlt/Blatt.pdf");
    MeasurementWindow window(&series);
    ErrorBoxWatcher boxes;
    window.SaveWorksheetTo(fileName, kind);
    QCOMPARE(boxes.Texts, QStringList({QStringLiteral("%1 konnte nicht gespeichert werden: „%2“, denn den Ordner "
                                                      "„%3“ gibt es nicht.")
                                           .arg(what, fileName, folder.filePath("fehlt"))}));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TestWorksheet)
#include "tst_worksheet.moc"
