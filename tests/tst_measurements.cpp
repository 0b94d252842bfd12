#include "Announcements.h"
#include "FileSizeLimit.h"
#include "FilesIn.h"
#include "FlightRecord.h"
#include "Kepler.h"
#include "KeplerDiagram.h"
#include "MeasurementSeries.h"
#include "MeasurementWindow.h"
#include "OrbitComparison.h"
#include "PaintCounter.h"
#include "SeriesExport.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Kepler's third law in the rows' units: T² / r³ with T in s and r in 1,000 km.
const double KeplerRatio = 4 * std::numbers::pi * std::numbers::pi / KeplerGM * 1e18;

// Two rows as real flights at 800 and 35,786 km leave them, and a pasted height with decimals.
MeasurementSeries &SampleRows(MeasurementSeries &series)
{
    series.Add(RecordFlight(800e3, 7451.9028, 6052));
    series.Add(RecordFlight(35786e3, 3074.6612, 86164));
    series.Add(RecordFlight(400.5e3, 7668.3486, 5554));
    return series;
}

void Fly(TForm1 &window, const QString &altitude)
{
    window.Edit2->setText(altitude);
    window.Button1Click();
}

QStringList Row(const MeasurementSeries &series, int row)
{
    QStringList cells;
    for (int column = 0; column < MeasurementSeries::ColumnCount; ++column)
        cells << series.CellText(row, column);
    return cells;
}

// Answers the question that the next modal box asks by the button with this text.
void AnswerNextQuestion(const QString &button, QString *question)
{
    ++UnexpectedBoxGuard::Watchers;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button, question] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        *question = box->text();
        for (QAbstractButton *candidate : box->buttons()) {
            if (candidate->text() == button) {
                --UnexpectedBoxGuard::Watchers;
                poll->deleteLater();
                candidate->click();
                return;
            }
        }
    });
    poll->start(5);
}

// The colour as a viewer with red-green colour blindness sees it (Viénot, Brettel and Mollon's
// simulation, in linear RGB), for protanopia or deuteranopia.
QColor AsSeenWithout(const QColor &colour, bool red)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const auto gamma = [](double c) {
        c = std::clamp(c, 0.0, 1.0);
        return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    };
    const double r = linear(colour.redF()), g = linear(colour.greenF()), b = linear(colour.blueF());
    double seenRed = 0, seenGreen = 0, seenBlue = 0;
    if (red) {
        seenRed = 0.11238 * r + 0.88762 * g;
        seenGreen = 0.11238 * r + 0.88762 * g;
        seenBlue = 0.00401 * r - 0.00401 * g + b;
    } else {
        seenRed = 0.29275 * r + 0.70725 * g;
        seenGreen = 0.29275 * r + 0.70725 * g;
        seenBlue = -0.02234 * r + 0.02234 * g + b;
    }
    return QColor::fromRgbF(static_cast<float>(gamma(seenRed)), static_cast<float>(gamma(seenGreen)),
                            static_cast<float>(gamma(seenBlue)));
}

double Distance(const QColor &a, const QColor &b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

double DistanceToPolyline(const QPointF &point, const QPolygonF &line)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (int i = 1; i < line.size(); ++i) {
        const QPointF a = line.at(i - 1), b = line.at(i);
        const QPointF ab = b - a;
        const double t = std::clamp(QPointF::dotProduct(point - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
        const QPointF foot = a + t * ab;
        nearest = std::min(nearest, std::hypot(point.x() - foot.x(), point.y() - foot.y()));
    }
    return nearest;
}

} // namespace

class TestMeasurements : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void rowsFromRealFlights_data();
    void rowsFromRealFlights();
    void runsWithoutARow_data();
    void runsWithoutARow();
    void nestedStartAddsOneRow();
    void altitudeChangedDuringTheRun();
    void sameHeightTwice();
    void deletion();
    void copiedTable_data();
    void copiedTable();
    void csvBytes_data();
    void csvBytes();
    void worksheetPage_data();
    void worksheetPage();
    void failedSave_data();
    void failedSave();
    void comparisonCircles();
    void coloursApartForColourBlindness();
    void diagramPointsAndCurve();
    void windowBesideTheMainOne();
    void windowForScreenReaders();
    void paintsPerFlight();
};

void TestMeasurements::rowsFromRealFlights_data()
{
    QTest::addColumn<QString>("altitude");
    QTest::addRow("400 km") << "400";
    QTest::addRow("800 km") << "800";
    QTest::addRow("20,200 km") << "20200";
    QTest::addRow("35,786 km") << "35786";
}

void TestMeasurements::rowsFromRealFlights()
{
    QFETCH(QString, altitude);
    const auto window = OpenWindow();
    Fly(*window, altitude);
    QCOMPARE(window->Measurements->rowCount(), 1);
    const MeasurementSeries &series = *window->Measurements;
    // Every figure as the readouts show it, to the character.
    QCOMPARE(series.CellText(0, MeasurementSeries::Altitude), window->Edit2->text());
    QCOMPARE(QStringLiteral(" %1 m/s  =  %2 km/h")
                 .arg(series.CellText(0, MeasurementSeries::SpeedMs), series.CellText(0, MeasurementSeries::SpeedKmh)),
             window->Edit3->text());
    QCOMPARE(series.CellText(0, MeasurementSeries::PeriodShown), window->Edit4->text());
    const QStringList clock = window->Edit4->text().split(" : ");
    QCOMPARE(clock.size(), 3);
    const qint64 seconds = clock[0].toLongLong() * 3600 + clock[1].toLongLong() * 60 + clock[2].toLongLong();
    QCOMPARE(series.CellText(0, MeasurementSeries::PeriodSeconds), QLocale().toString(seconds));
    QCOMPARE(series.CellText(0, MeasurementSeries::Radius), QString::number(altitude.toInt() + 6378));
    // Kepler's third law holds for every height the class flies.
    const double ratio = series.Rows().front().KeplerRatio;
    QVERIFY2(std::abs(ratio / KeplerRatio - 1) < 0.0005, qPrintable(QString::number(ratio, 'f', 4)));
    QCOMPARE(series.CellText(0, MeasurementSeries::KeplerRatio), QLocale().toString(qRound64(ratio)));
    const double period = KeplerPeriod(OrbitRadius(altitude.toDouble()));
    QVERIFY(std::abs(static_cast<double>(series.Rows().front().PeriodSeconds) - period) < 1);
}

void TestMeasurements::runsWithoutARow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("Löschen during the run") << "Button4";
    QTest::addRow("INFO during the run") << "Button2";
    QTest::addRow("the altitude field holds no number") << "abc";
    QTest::addRow("an altitude at the Earth's centre") << "-6378";
}

void TestMeasurements::runsWithoutARow()
{
    QFETCH(QString, how);
    const auto window = OpenWindow();
    if (how.startsWith("Button")) {
        PostClick(window->findChild<QPushButton *>(how));
        window->Button1Click();
        QVERIFY(window->Edit4->text().isEmpty());
    } else {
        ErrorBoxWatcher boxes;
        PasteInto(window->Edit2, how);
        window->Button1Click();
        QTRY_VERIFY(!boxes.Texts.isEmpty());
    }
    QCOMPARE(window->Measurements->rowCount(), 0);
}

void TestMeasurements::nestedStartAddsOneRow()
{
    const auto window = OpenWindow();
    window->Edit2->setText("400");
    // A second Start during the run: its own revolution shows and counts, the interrupted one neither.
    PostClick(window->Button1);
    window->Button1Click();
    QCOMPARE(window->Edit4->text(), "1 : 32 : 33");
    QCOMPARE(window->Measurements->rowCount(), 1);
    QCOMPARE(window->Measurements->CellText(0, MeasurementSeries::PeriodShown), "1 : 32 : 33");
}

void TestMeasurements::altitudeChangedDuringTheRun()
{
    // The run goes on along the new orbit and shows its period: the row is the new orbit's.
    const auto window = OpenWindow();
    PostKey(window->ScrollBar1, Qt::Key_PageDown);
    window->Button1Click();
    QCOMPARE(window->Edit2->text(), "810");
    QCOMPARE(window->Measurements->rowCount(), 1);
    const MeasurementSeries &series = *window->Measurements;
    QCOMPARE(series.CellText(0, MeasurementSeries::Altitude), "810");
    QCOMPARE(QStringLiteral(" %1 m/s  =  %2 km/h")
                 .arg(series.CellText(0, MeasurementSeries::SpeedMs), series.CellText(0, MeasurementSeries::SpeedKmh)),
             window->Edit3->text());
    QCOMPARE(series.CellText(0, MeasurementSeries::PeriodShown), window->Edit4->text());
}

void TestMeasurements::sameHeightTwice()
{
    const auto window = OpenWindow();
    window->Button1Click();
    window->Button1Click();
    QCOMPARE(window->Measurements->rowCount(), 2);
    QCOMPARE(Row(*window->Measurements, 0), Row(*window->Measurements, 1));
    // A height that the set-up clamps counts as flown.
    Fly(*window, "60000");
    QCOMPARE(window->Measurements->CellText(2, MeasurementSeries::Altitude), "50000");
    QCOMPARE(window->Measurements->CellText(2, MeasurementSeries::PeriodShown), "37 : 0 : 22");
}

void TestMeasurements::deletion()
{
    MeasurementSeries series;
    SampleRows(series);
    series.Add(RecordFlight(0, 7905.45, 5069));
    MeasurementWindow window(&series);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The selected rows, wherever they stand.
    window.Table->selectionModel()->select(series.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window.Table->selectionModel()->select(series.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(window.DeleteRowsButton, Qt::LeftButton);
    QCOMPARE(series.rowCount(), 2);
    QCOMPARE(series.CellText(0, MeasurementSeries::Altitude), "800");
    QCOMPARE(series.CellText(1, MeasurementSeries::Altitude), QLocale().toString(400.5));
    // The Delete key in the table does the same for the current row.
    window.Table->setFocus();
    window.Table->setCurrentIndex(series.index(0, 2));
    QTest::keyClick(window.Table, Qt::Key_Delete);
    QCOMPARE(series.rowCount(), 1);
    QCOMPARE(series.CellText(0, MeasurementSeries::Altitude), QLocale().toString(400.5));

    // "Alle löschen" asks first; cancelled, every row stays.
    SampleRows(series);
    QString question;
    AnswerNextQuestion("Abbrechen", &question);
    QTest::mouseClick(window.DeleteAllButton, Qt::LeftButton);
    QCOMPARE(question, "Alle 4 Zeilen der Messreihe löschen?");
    QCOMPARE(series.rowCount(), 4);
    AnswerNextQuestion("Alle löschen", &question);
    QTest::mouseClick(window.DeleteAllButton, Qt::LeftButton);
    QCOMPARE(series.rowCount(), 0);
    // With nothing selected or left, the buttons do nothing and ask nothing.
    QTest::mouseClick(window.DeleteRowsButton, Qt::LeftButton);
    QTest::mouseClick(window.DeleteAllButton, Qt::LeftButton);
    QCOMPARE(series.rowCount(), 0);
}

void TestMeasurements::copiedTable_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addRow("Tabelle kopieren") << false;
    QTest::addRow("Ctrl+C in the table") << true;
}

void TestMeasurements::copiedTable()
{
    QFETCH(bool, byKey);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MeasurementSeries series;
    SampleRows(series);
    MeasurementWindow window(&series);
    QGuiApplication::clipboard()->clear();
    if (byKey) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        window.Table->setFocus();
        QTest::keyClick(window.Table, Qt::Key_C, Qt::ControlModifier);
    } else {
        QTest::mouseClick(window.CopyButton, Qt::LeftButton);
    }
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);
    // Bare numbers with the decimal comma: a German spreadsheet takes each as a number.
    QCOMPARE(copied->text(),
             QStringLiteral("Höhe (km)\tGeschwindigkeit (m/s)\tGeschwindigkeit (km/h)\tUmlaufdauer (h : m : s)\t"
                            "Umlaufdauer T (s)\tBahnradius r (km)\tT² / r³ (s² / (1000 km)³)\n"
                            "800\t7452\t26827\t1 : 40 : 52\t6052\t7178\t99035\n"
                            "35786\t3075\t11069\t23 : 56 : 4\t86164\t42164\t99044\n"
                            "400,5\t7668\t27606\t1 : 32 : 34\t5554\t6778,5\t99040\n"));
    QCOMPARE(copied->html(),
             QStringLiteral("<table>\n<thead>\n<tr><th>Höhe (km)</th><th>Geschwindigkeit (m/s)</th>"
                            "<th>Geschwindigkeit (km/h)</th><th>Umlaufdauer (h : m : s)</th><th>Umlaufdauer T (s)</th>"
                            "<th>Bahnradius r (km)</th><th>T² / r³ (s² / (1000 km)³)</th></tr>\n</thead>\n<tbody>\n"
                            "<tr><td>800</td><td>7.452</td><td>26.827</td><td>1 : 40 : 52</td><td>6.052</td>"
                            "<td>7178</td><td>99.035</td></tr>\n"
                            "<tr><td>35786</td><td>3.075</td><td>11.069</td><td>23 : 56 : 4</td><td>86.164</td>"
                            "<td>42164</td><td>99.044</td></tr>\n"
                            "<tr><td>400,5</td><td>7.668</td><td>27.606</td><td>1 : 32 : 34</td><td>5.554</td>"
                            "<td>6778,5</td><td>99.040</td></tr>\n"
                            "</tbody>\n</table>\n"));
}

void TestMeasurements::csvBytes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("csv");
    const QByteArray header = "\xEF\xBB\xBFH\xC3\xB6he (km);Geschwindigkeit (m/s);Geschwindigkeit (km/h);"
                              "Umlaufdauer (h : m : s);Umlaufdauer T (s);Bahnradius r (km);"
                              "T\xC2\xB2 / r\xC2\xB3 (s\xC2\xB2 / (1000 km)\xC2\xB3)\r\n";
    QTest::addRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << header
                                   + "800;7452;26827;1 : 40 : 52;6052;7178;99035\r\n"
                                     "35786;3075;11069;23 : 56 : 4;86164;42164;99044\r\n"
                                     "400,5;7668;27606;1 : 32 : 34;5554;6778,5;99040\r\n";
    QTest::addRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << header
                                    + "800;7452;26827;1 : 40 : 52;6052;7178;99035\r\n"
                                      "35786;3075;11069;23 : 56 : 4;86164;42164;99044\r\n"
                                      "400.5;7668;27606;1 : 32 : 34;5554;6778.5;99040\r\n";
}

void TestMeasurements::csvBytes()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, csv);
    QLocale::setDefault(locale);
    MeasurementSeries series;
    SampleRows(series);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    MeasurementWindow window(&series);
    window.SaveCsvTo(folder.filePath("Messreihe.csv"));
    QFile file(folder.filePath("Messreihe.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), csv);
    QCOMPARE(FilesIn(folder.path()), QStringList({"Messreihe.csv"}));
}

void TestMeasurements::worksheetPage_data()
{
    QTest::addColumn<int>("repeats");
    QTest::addRow("three flights") << 1;
    // A class that flies all lesson long: every row still on the one page.
    QTest::addRow("sixty flights") << 20;
}

void TestMeasurements::worksheetPage()
{
    QFETCH(int, repeats);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MeasurementSeries series;
    for (int i = 0; i < repeats; ++i)
        SampleRows(series);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = folder.filePath("Arbeitsblatt.pdf");
    MeasurementWindow window(&series);
    window.SaveWorksheetTo(fileName);
    QCOMPARE(FilesIn(folder.path()), QStringList({"Arbeitsblatt.pdf"}));

    QProcess info;
    info.start("pdfinfo", {fileName});
    QVERIFY2(info.waitForFinished(30000), "pdfinfo (poppler-utils) did not finish");
    const QString facts = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(facts.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(facts));
    QVERIFY2(facts.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")),
             qPrintable(facts));

    QProcess text;
    text.start("pdftotext", {"-layout", fileName, "-"});
    QVERIFY2(text.waitForFinished(30000), "pdftotext (poppler-utils) did not finish");
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    QStringList missing;
    QStringList expected{"Kreisbahnen um die Erde: Messreihe",
                         "Name:",
                         "Datum:",
                         "Bahnen im Vergleich",
                         "Drittes Keplersches Gesetz",
                         "Bahnradius r (1000 km)",
                         "Umlaufdauer T (h)"};
    // The headers may wrap in their cells: each of their words.
    for (int column = 0; column < MeasurementSeries::ColumnCount; ++column)
        expected << MeasurementSeries::HeaderText(column).split(' ', Qt::SkipEmptyParts);
    for (int row = 0; row < series.rowCount(); ++row)
        expected << Row(series, row);
    for (const QString &piece : std::as_const(expected)) {
        if (!page.contains(piece))
            missing << piece;
    }
    // Each row's period once per row on the page.
    QCOMPARE(page.count(QStringLiteral("23 : 56 : 4")), repeats);
    QVERIFY2(missing.isEmpty(), qPrintable("missing " + missing.join(" | ") + " in:\n" + page));
}

void TestMeasurements::failedSave_data()
{
    QTest::addColumn<bool>("worksheet");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("reason");
    QTest::addRow("CSV into a folder that does not exist") << false << "{folder}/fehlt/Messreihe.csv"
                                                           << "den Ordner „{folder}/fehlt“ gibt es nicht";
    QTest::addRow("PDF onto a folder's name") << true << "{folder}/Ordner"
                                              << "unter diesem Namen steht schon ein Ordner";
    // Past the limit of the file's size the system says EFBIG.
    QTest::addRow("PDF write breaks off") << true << "{folder}/alt.pdf"
                                          << "die Datei wäre größer, als dort erlaubt ist";
}

void TestMeasurements::failedSave()
{
    QFETCH(bool, worksheet);
    QFETCH(QString, where);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir("Ordner"));
    const QString fileName = QString(where).replace("{folder}", folder.path());
    const bool breakOff = QTest::currentDataTag() == QLatin1String("PDF write breaks off");
    if (breakOff) {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("das alte Blatt");
    }
    const QStringList filesBefore = FilesIn(folder.path());
    MeasurementSeries series;
    SampleRows(series);
    MeasurementWindow window(&series);
    {
        ErrorBoxWatcher boxes;
        {
            // Files may grow to 4 KB.
            std::optional<FileSizeLimit> limit;
            if (breakOff)
                limit.emplace(4096);
            if (worksheet)
                window.SaveWorksheetTo(fileName);
            else
                window.SaveCsvTo(fileName);
        }
        const QString what = worksheet ? "Das Arbeitsblatt" : "Die Tabelle";
        const QString expectedReason = QString(reason).replace("{folder}", folder.path());
        QCOMPARE(boxes.Texts, QStringList({QStringLiteral("%1 konnte nicht gespeichert werden: „%2“, denn %3.")
                                               .arg(what, fileName, expectedReason)}));
        QVERIFY(boxes.Critical);
    }
    // Nothing left behind, an older file unchanged.
    QCOMPARE(FilesIn(folder.path()), filesBefore);
    QCOMPARE(FilesIn(folder.filePath("Ordner")), QStringList());
    if (breakOff) {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), "das alte Blatt");
    }
    QCOMPARE(series.rowCount(), 3);
}

void TestMeasurements::comparisonCircles()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MeasurementSeries series;
    SampleRows(series);
    const QRectF area(0, 0, 800, 600);
    const OrbitComparisonLayout layout = LayOutComparison(series, area);
    QCOMPARE(layout.Centre, QPointF(400, 300));
    QCOMPARE(layout.Circles.size(), 3);
    // One scale for all: the largest fits the area's height, the rest and the Earth in proportion.
    const double largest = layout.Circles.at(1).Radius;
    QVERIFY(largest < 300 && largest > 200);
    const double radii[] = {7178, 42164, 6778.5};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(layout.Circles.at(i).Radius / largest, radii[i] / 42164);
        QCOMPARE(layout.Circles.at(i).Colour, OrbitColour(i));
    }
    QCOMPARE(layout.EarthRadius / largest, 6378 / 42164.0);
    QCOMPARE(layout.Circles.at(0).Label, "800 km");
    // A height flown again: the first one's circle and colour, no second label.
    series.Add(RecordFlight(800e3, 7451.9028, 6052));
    const OrbitComparisonLayout again = LayOutComparison(series, area);
    QCOMPARE(again.Circles.at(3).Radius, layout.Circles.at(0).Radius);
    QCOMPARE(again.Circles.at(3).Colour, OrbitColour(0));
    QCOMPARE(RowColour(series, 3), OrbitColour(0));
    QCOMPARE(again.Circles.at(3).Label, QString());
    series.Remove({3});

    // Drawn where the layout puts them, each in its colour (looked at straight below the centre,
    // where no label stands).
    QImage picture(area.size().toSize(), QImage::Format_RGB32);
    QPainter painter(&picture);
    PaintComparison(painter, series, area, Qt::black, Qt::white);
    painter.end();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(picture.pixelColor(400, qRound(300 + layout.Circles.at(i).Radius)), OrbitColour(i));
    QCOMPARE(picture.pixelColor(400, qRound(300 + largest) + 3), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(400, qRound(300 + layout.EarthRadius) - 3), QColor(0x80, 0x80, 0x80));
    QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(
        DescribeComparison(series),
        QStringLiteral("Die Erde und 3 Bahnen im selben Maßstab: Flug 1 in 800 km Höhe, Bahnradius 7178 km; "
                       "Flug 2 in 35786 km Höhe, Bahnradius 42164 km; Flug 3 in 400,5 km Höhe, Bahnradius 6778,5 km."));
}

void TestMeasurements::coloursApartForColourBlindness()
{
    // Every pair of the five orbits' colours stays apart as seen with either red-green
    // colour blindness, and each stands out from white and from a dark theme's background.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(Distance(OrbitColour(i), Qt::white) > 80);
        QVERIFY(Distance(OrbitColour(i), QColor(0x24, 0x24, 0x24)) > 80);
        for (int j = i + 1; j < 5; ++j) {
            for (const bool red : {true, false}) {
                const double apart = Distance(AsSeenWithout(OrbitColour(i), red), AsSeenWithout(OrbitColour(j), red));
                QVERIFY2(apart > 40, qPrintable(QStringLiteral("%1 and %2: %3").arg(i).arg(j).arg(apart)));
            }
        }
    }
    QCOMPARE(OrbitColour(5), OrbitColour(0));
}

void TestMeasurements::diagramPointsAndCurve()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MeasurementSeries series;
    SampleRows(series);
    const QRectF area(0, 0, 600, 400);
    const KeplerDiagramLayout layout(series, area, 14);
    // The axes reach past the largest orbit and its period.
    QVERIFY(layout.MaxRadius >= 42.164);
    QVERIFY(layout.MaxPeriod >= 86164 / 3600.0);
    QVERIFY(area.contains(layout.Plot));
    QCOMPARE(layout.Points.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QPointF point = layout.Points.at(i);
        const FlightRecord &row = series.Rows().at(i);
        // x and y in proportion to r and T along the axes.
        QCOMPARE((point.x() - layout.Plot.left()) / layout.Plot.width(), row.RadiusKm / 1000 / layout.MaxRadius);
        QCOMPARE((layout.Plot.bottom() - point.y()) / layout.Plot.height(),
                 static_cast<double>(row.PeriodSeconds) / 3600.0 / layout.MaxPeriod);
        // On the curve of Kepler's third law.
        QVERIFY2(DistanceToPolyline(point, layout.Curve) < 1, qPrintable(QString::number(i)));
    }
    // The curve runs from the Earth's surface to the axis's end and rises all the way.
    QCOMPARE(layout.Curve.front(), layout.At(6378, KeplerPeriod(6.378e6)));
    QCOMPARE(layout.Curve.back().x(), layout.Plot.right());
    for (int i = 1; i < layout.Curve.size(); ++i)
        QVERIFY(layout.Curve.at(i).y() < layout.Curve.at(i - 1).y());

    QImage picture(area.size().toSize(), QImage::Format_RGB32);
    QPainter painter(&picture);
    PaintKeplerDiagram(painter, series, area, Qt::black, Qt::white);
    painter.end();
    // Each point in its orbit's colour; a little right of its centre, where the third (400.5 km),
    // drawn last, does not cover the first (800 km).
    for (int i = 0; i < 3; ++i)
        QVERIFY(Distance(picture.pixelColor((layout.Points.at(i) + QPointF(3, 0)).toPoint()), OrbitColour(i)) < 8);
    const QPointF onCurve = layout.Curve.at(layout.Curve.size() / 2);
    QVERIFY(picture.pixelColor(onCurve.toPoint()).lightness() < 100);
    QVERIFY(DescribeKeplerDiagram(series).endsWith(
        "Flug 1 bei r = 7178 km, T = 6.052 s; Flug 2 bei r = 42164 km, T = 86.164 s; Flug 3 bei r = 6778,5 km, "
        "T = 5.554 s."));
}

void TestMeasurements::windowBesideTheMainOne()
{
    const auto window = OpenWindow();
    QCOMPARE(window->Button7->text(), "Messreihe");
    QTest::mouseClick(window->Button7, Qt::LeftButton);
    MeasurementWindow *series = window->MeasurementsWindow.get();
    QVERIFY(series);
    QVERIFY(QTest::qWaitForWindowExposed(series));
    QCOMPARE(series->windowTitle(), "Messreihe");
    QVERIFY(series->isWindow());
    QVERIFY(!series->parentWidget());
    QCOMPARE(series->windowModality(), Qt::NonModal);
    QVERIFY(!series->testAttribute(Qt::WA_QuitOnClose));

    // Flights go on with the window open and add their rows live; with this window active, a
    // screen reader hears of each.
    QApplication::setActiveWindow(series);
    window->Button1Click();
    QCOMPARE(series->Table->model()->rowCount(), 1);
    QCOMPARE(series->Table->model()->index(0, MeasurementSeries::PeriodShown).data().toString(), "1 : 40 : 52");
    QCOMPARE(Announcements(*series),
             QStringList({"Neue Zeile: Flug 1 in 800 km Höhe, Umlaufdauer 1 Stunde, 40 Minuten, 52 Sekunden"}));

    // Escape closes it; Messreihe opens the same window again, its rows kept.
    series->Table->setFocus();
    QTest::keyClick(series->Table, Qt::Key_Escape);
    QTRY_VERIFY(!series->isVisible());
    QTest::mouseClick(window->Button7, Qt::LeftButton);
    QCOMPARE(window->MeasurementsWindow.get(), series);
    QTRY_VERIFY(series->isVisible());
    QCOMPARE(series->Table->model()->rowCount(), 1);
}

void TestMeasurements::windowForScreenReaders()
{
    MeasurementSeries series;
    SampleRows(series);
    MeasurementWindow window(&series);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Every command named and on the Tab chain, from the table round to the table again.
    QApplication::setActiveWindow(&window);
    window.Table->setFocus();
    QStringList visited;
    for (int i = 0; i < 9; ++i) {
        QWidget *focus = QApplication::focusWidget();
        visited << QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, QStringList({"Messreihe", "Zeile löschen", "Alle löschen", "Tabelle kopieren",
                                   "Als CSV speichern …", "Arbeitsblatt als PDF speichern …", "Schließen",
                                   "Bahnen im Vergleich", "Drittes Keplersches Gesetz"}));
    QCOMPARE(QApplication::focusWidget(), window.Table);

    // The table read cell by cell, each cell with its column's header.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(window.Table);
    QAccessibleTableInterface *cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->rowCount(), 3);
    QCOMPARE(cells->columnCount(), int(MeasurementSeries::ColumnCount));
    QAccessibleInterface *cell = cells->cellAt(1, MeasurementSeries::PeriodShown);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), "23 : 56 : 4");
    const QList<QAccessibleInterface *> headers = cell->tableCellInterface()->columnHeaderCells();
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers.front()->text(QAccessible::Name), "Umlaufdauer (h : m : s)");
    // Qt makes the header cells for the caller without keeping them; the screen-reader bridge
    // registers them, and so they are freed.
    for (QAccessibleInterface *header : headers) {
        if (QAccessible::uniqueId(header) == 0)
            QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(header));
    }

    // The pictures as pictures, in words.
    QAccessibleInterface *comparison = QAccessible::queryAccessibleInterface(window.Comparison);
    QCOMPARE(comparison->role(), QAccessible::Graphic);
    QCOMPARE(comparison->text(QAccessible::Name), "Bahnen im Vergleich");
    QVERIFY(comparison->text(QAccessible::Description).contains("Flug 2 in 35786 km Höhe"));
    QAccessibleInterface *diagram = QAccessible::queryAccessibleInterface(window.Diagram);
    QCOMPARE(diagram->role(), QAccessible::Graphic);
    QCOMPARE(diagram->text(QAccessible::Name), "Drittes Keplersches Gesetz");
    QVERIFY(diagram->text(QAccessible::Description).contains("Flug 1 bei r = 7178 km"));
    // A flight added is in the words at once.
    series.Add(RecordFlight(20200e3, 3873.0, 43122));
    QVERIFY(comparison->text(QAccessible::Description).contains("Flug 4 in 20200 km Höhe"));
    series.Clear();
    QCOMPARE(window.Comparison->accessibleDescription(), "Nur die Erde: noch kein Flug in der Messreihe.");
}

void TestMeasurements::paintsPerFlight()
{
    // The series is drawn again once for a flight's row, never for the run's 24,209 steps.
    const auto window = OpenWindow();
    window->Button7Click();
    MeasurementWindow *series = window->MeasurementsWindow.get();
    QVERIFY(QTest::qWaitForWindowExposed(series));
    QCoreApplication::processEvents();
    PaintCounter comparison(series->Comparison);
    PaintCounter diagram(series->Diagram);
    PaintCounter table(series->Table->viewport());
    window->Button1Click();
    QCoreApplication::processEvents();
    QCOMPARE(window->Measurements->rowCount(), 1);
    QCOMPARE(comparison.Paints, 1);
    QCOMPARE(diagram.Paints, 1);
    QVERIFY2(table.Paints <= 2, qPrintable(QString::number(table.Paints)));
}

QTEST_MAIN(TestMeasurements)
#include "tst_measurements.moc"
