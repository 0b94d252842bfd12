#include "Announcements.h"
#include "FileSizeLimit.h"
#include "FilesIn.h"
#include "FlightRecord.h"
#include "Kepler.h"
#include "KeplerDiagram.h"
#include "KeplerLaw.h"
#include "MeasurementPlacement.h"
#include "MeasurementSeries.h"
#include "MeasurementWindow.h"
#include "OrbitComparison.h"
#include "PaintCounter.h"
#include "SeriesColours.h"
#include "SeriesExport.h"
#include "SeriesPicture.h"
#include "WindowFixture.h"
#include "WindowFrame.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QWindow>

#include <cmath>
#include <csignal>
#include <memory>
#include <numbers>
#include <optional>

namespace {

// Kepler's third law in the rows' units: T² / r³ with T in s and r in 1,000 km.
const double KeplerRatio = 4 * std::numbers::pi * std::numbers::pi / KeplerGM * 1e18;

// Two rows as real flights at 800 and 35,786 km leave them, and a pasted height with decimals.
MeasurementSeries &SampleRows(MeasurementSeries &series)
{
    // Height and radius follow from metres: 800e3 gives 800 km and, with the Earth's 6378 km, r =
    // 7178 km. The speed of 7451.9028 m/s times 3.6 shows as 26827 km/h, and 6052 s as 1 : 40 :
    // 52. T² / r³ is then 6052² / 7.178³, about 99035. The expected tables below rest on these
    // three rows, so changing a figure here means changing them there.
    series.Add(RecordFlight(800e3, 7451.9028, 6052));
    series.Add(RecordFlight(35786e3, 3074.6612, 86164));
    series.Add(RecordFlight(400.5e3, 7668.3486, 5554));
    return series;
}

// Sets the text directly and calls the click handler instead of sending a mouse event. Callers
// look at the rows right after this returns, so they rely on the handler staying inside until the
// flight is over.
void Fly(TForm1 &window, const QString &altitude)
{
    window.Edit2->setText(altitude);
    window.Button1Click();
}

// One row as the texts shown, in column order. As the cells are formatted for the default locale,
// two rows are comparable only if both are read under the same one.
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
    // Must be called before the click that raises the box, because that click does not return
    // until the box is closed. The counter stays raised from here until the box is answered, and
    // the string behind the pointer has to live as long.
    ++UnexpectedBoxGuard::Watchers;
    auto *poll = new QTimer;
    // The timer keeps firing inside the box's own event loop, which is what lets it reach a box
    // while the test itself is blocked. Until a message box is the active modal widget, each tick
    // does nothing.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button, question] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        *question = box->text();
        for (QAbstractButton *candidate : box->buttons()) {
            if (candidate->text() == button) {
                // Counter and timer are settled before the click, since the click closes the box
                // and lets the test go on. The timer is deleted later, not at once, because this
                // code still runs inside its own timeout signal.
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

// Straight-line distance over the 8-bit channels, so it runs from 0 for equal colours to about 442
// between black and white. The limits in the tests are on this scale.
double Distance(const QColor &a, const QColor &b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// The shortest distance to any segment, not just to the corner points, so a coarse curve does not
// make a point look far away. A line with fewer than two points gives infinity, which fails any
// upper limit. Neighbouring corners must differ, as the segment's squared length is the divisor.
double DistanceToPolyline(const QPointF &point, const QPolygonF &line)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (int i = 1; i < line.size(); ++i) {
        const QPointF a = line.at(i - 1), b = line.at(i);
        const QPointF ab = b - a;
        // t is the place of the perpendicular's foot along the segment, held between its ends. For
        // the segment from (0, 0) to (10, 0) and the point (14, 3), t = 1.4 becomes 1, the foot is
        // (10, 0) and the distance is 5 instead of the 3 to the endless line.
        const double t = std::clamp(QPointF::dotProduct(point - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
        const QPointF foot = a + t * ab;
        nearest = std::min(nearest, std::hypot(point.x() - foot.x(), point.y() - foot.y()));
    }
    return nearest;
}

// The Earth's mass from r and T by hand: M = 4π² r³ / (G T²), in 10²⁴ kg.
double MassFrom(double radiusKm, double periodSeconds)
{
    const double r = radiusKm * 1000;
    return 4 * std::numbers::pi * std::numbers::pi * r * r * r / (6.674e-11 * periodSeconds * periodSeconds) / 1e24;
}

// A column of a copied or saved table, found by its header and read as numbers of the locale.
QList<double> ColumnRead(const QString &table, QChar separator, const QString &header)
{
    QStringList lines = table.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    const qsizetype column = lines.takeFirst().split(separator).indexOf(header);
    QList<double> values;
    for (const QString &line : std::as_const(lines)) {
        bool number = false;
        values << QLocale().toDouble(line.split(separator).value(column), &number);
        if (!number)
            values.back() = -1;
    }
    return column < 0 ? QList<double>() : values;
}

QScreen *ScreenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

} // namespace

class TestMeasurements : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test and every data row, also after a failed one. Without it, the German
    // format set by one test would reach the next, which may compare against the system's.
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
    void copiedHtmlReadBack_data();
    void copiedHtmlReadBack();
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
    void headerWhileRowsSelected_data();
    void headerWhileRowsSelected();
    void paintsPerFlight();
    void keplerLineFromFlights_data();
    void keplerLineFromFlights();
    void earthMassReadBack_data();
    void earthMassReadBack();
    void diagramAxes_data();
    void diagramAxes();
    void axesChosenFromTheKeyboard();
    void comparisonLabelsApart_data();
    void comparisonLabelsApart();
    void placementBesideFlight_data();
    void placementBesideFlight();
    void placementOnScreens_data();
    void placementOnScreens();
    void reopenedWhereNoScreenIs();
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

// Two kinds of value share the column: a text starting with "Button" is the object name of a
// button pressed during the run, anything else is pasted as the altitude. With -6378 the orbit's
// radius is 6378 - 6378 = 0.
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
        // The click is posted, not delivered: it waits in the event queue until the run handles
        // events, and so arrives in the middle of the flight. A direct click would be over before
        // the flight began.
        PostClick(window->findChild<QPushButton *>(how));
        window->Button1Click();
        // The empty period readout shows that the run really was broken off. Without this check, a
        // click that never arrived would be noticed only through the row count.
        QVERIFY(window->Edit4->text().isEmpty());
    } else {
        // The watcher stands before the text goes in, so that it catches the error box whichever
        // of the next steps raises it. The wait allows for a box that comes only once events are
        // handled.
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
    // The posted click is handled inside this call, so the second run starts and ends within the
    // first. Once this returns, both are finished, and a single row proves that the outer one did
    // not record itself as well.
    window->Button1Click();
    QCOMPARE(window->Edit4->text(), "1 : 32 : 33");
    QCOMPARE(window->Measurements->rowCount(), 1);
    QCOMPARE(window->Measurements->CellText(0, MeasurementSeries::PeriodShown), "1 : 32 : 33");
}

void TestMeasurements::altitudeChangedDuringTheRun()
{
    // The run goes on along the new orbit and shows its period: the row is the new orbit's.
    const auto window = OpenWindow();
    // The key press waits in the queue until the flight is under way. The window opens at 800 km
    // and one page step adds 10, hence the 810 below.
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

// Rows are not merged by height: a repeated flight gets a row of its own, equal to the earlier one
// in every cell.
void TestMeasurements::sameHeightTwice()
{
    const auto window = OpenWindow();
    window->Button1Click();
    window->Button1Click();
    QCOMPARE(window->Measurements->rowCount(), 2);
    QCOMPARE(Row(*window->Measurements, 0), Row(*window->Measurements, 1));
    // A height that the set-up clamps counts as flown.
    Fly(*window, "60000");
    // The row holds the height flown, 50000, not the 60000 typed. Its period is 37 · 3600 + 0 · 60
    // + 22 = 133222 s, shown with hours beyond 24 and a single 0 for the minutes.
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
    // Select without Clear adds to the selection, so rows 1 and 3 are both marked, with row 2
    // between them. The gap matters: removing row 1 first moves row 3 up to 2, so a deletion that
    // ignored the shift would take the wrong row or none. What must stay is 800 and 400.5.
    window.Table->selectionModel()->select(series.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(window.DeleteRowsButton, Qt::LeftButton);
    QCOMPARE(series.rowCount(), 2);
    QCOMPARE(series.CellText(0, MeasurementSeries::Altitude), "800");
    QCOMPARE(series.CellText(1, MeasurementSeries::Altitude), QLocale().toString(400.5));
    // The Delete key in the table does the same for the current row.
    window.Table->setFocus();
    // Only a current cell is set, in a column other than the first, to show that the key acts on
    // the whole row.
    window.Table->setCurrentIndex(series.index(0, 2));
    QTest::keyClick(window.Table, Qt::Key_Delete);
    QCOMPARE(series.rowCount(), 1);
    QCOMPARE(series.CellText(0, MeasurementSeries::Altitude), QLocale().toString(400.5));

    // "Alle löschen" asks first; cancelled, every row stays.
    SampleRows(series);
    QString question;
    // One row was left and three were added, hence the 4 in the question. The answer is armed
    // before the click because the click blocks until the box is gone; each arming answers one
    // box, so the second click needs its own.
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

// Both ways of copying are held to the same expected text and HTML.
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
                            "Umlaufdauer T (s)\tBahnradius r (km)\tT² / r³ (s² / (1000 km)³)\tErdmasse M (10²⁴ kg)\n"
                            "800\t7452\t26827\t1 : 40 : 52\t6052\t7178\t99035\t5,97\n"
                            "35786\t3075\t11069\t23 : 56 : 4\t86164\t42164\t99044\t5,97\n"
                            "400,5\t7668\t27606\t1 : 32 : 34\t5554\t6778,5\t99040\t5,97\n"));
    QCOMPARE(copied->html(),
             QStringLiteral("<table>\n<thead>\n<tr><th>Höhe (km)</th><th>Geschwindigkeit (m/s)</th>"
                            "<th>Geschwindigkeit (km/h)</th><th>Umlaufdauer (h : m : s)</th><th>Umlaufdauer T (s)</th>"
                            "<th>Bahnradius r (km)</th><th>T² / r³ (s² / (1000 km)³)</th><th>Erdmasse M (10²⁴ "
                            "kg)</th></tr>\n</thead>\n<tbody>\n"
                            "<tr><td>800</td><td>7452</td><td>26827</td><td>1 : 40 : 52</td><td>6052</td>"
                            "<td>7178</td><td>99035</td><td>5,97</td></tr>\n"
                            "<tr><td>35786</td><td>3075</td><td>11069</td><td>23 : 56 : 4</td><td>86164</td>"
                            "<td>42164</td><td>99044</td><td>5,97</td></tr>\n"
                            "<tr><td>400,5</td><td>7668</td><td>27606</td><td>1 : 32 : 34</td><td>5554</td>"
                            "<td>6778,5</td><td>99040</td><td>5,97</td></tr>\n"
                            "</tbody>\n</table>\n"));
}

void TestMeasurements::copiedHtmlReadBack_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("rows");
    // The numbers as the plain text carries them: a spreadsheet in another language than the
    // copy's must not take a thousands separator for a decimal point.
    QTest::addRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << QStringList{"800|7452|26827|1 : 40 : 52|6052|7178|99035",
                                           "35786|3075|11069|23 : 56 : 4|86164|42164|99044",
                                           "400,5|7668|27606|1 : 32 : 34|5554|6778,5|99040"};
    QTest::addRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << QStringList{"800|7452|26827|1 : 40 : 52|6052|7178|99035",
                                            "35786|3075|11069|23 : 56 : 4|86164|42164|99044",
                                            "400.5|7668|27606|1 : 32 : 34|5554|6778.5|99040"};
}

void TestMeasurements::copiedHtmlReadBack()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, rows);
    QLocale::setDefault(locale);
    MeasurementSeries series;
    SampleRows(series);
    const std::unique_ptr<QMimeData> copied(SeriesMimeData(series));
    QVERIFY(copied->hasHtml());

    // Read back as a program that takes the HTML does: the table's cells, row by row.
    QTextDocument document;
    document.setHtml(copied->html());
    QTextTable *table = nullptr;
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        table = qobject_cast<QTextTable *>(frame);
        if (table)
            break;
    }
    QVERIFY2(table, qPrintable(copied->html()));
    QCOMPARE(table->rows(), rows.size() + 1);
    const QStringList header = copied->text().section(u'\n', 0, 0).split(u'\t');
    QCOMPARE(table->columns(), header.size());
    const auto cellText = [table](int row, int column) {
        const QTextTableCell cell = table->cellAt(row, column);
        QTextCursor cursor = cell.firstCursorPosition();
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    for (int column = 0; column < header.size(); ++column)
        QCOMPARE(cellText(0, column), header.at(column));
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList expected = rows.at(row).split(u'|');
        // The columns this row names; a column added after them is the plain text's business.
        for (int column = 0; column < expected.size(); ++column)
            QCOMPARE(cellText(row + 1, column), expected.at(column));
        // The HTML and the plain text carry the same cells.
        QStringList readBack;
        for (int column = 0; column < table->columns(); ++column)
            readBack << cellText(row + 1, column);
        QCOMPARE(readBack, copied->text().section(u'\n', row + 1, row + 1).split(u'\t'));
    }
}

void TestMeasurements::csvBytes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("csv");
    const QByteArray header = "\xEF\xBB\xBFH\xC3\xB6he (km);Geschwindigkeit (m/s);Geschwindigkeit (km/h);"
                              "Umlaufdauer (h : m : s);Umlaufdauer T (s);Bahnradius r (km);"
                              "T\xC2\xB2 / r\xC2\xB3 (s\xC2\xB2 / (1000 km)\xC2\xB3);"
                              "Erdmasse M (10\xC2\xB2\xE2\x81\xB4 kg)\r\n";
    QTest::addRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << header
                                   + "800;7452;26827;1 : 40 : 52;6052;7178;99035;5,97\r\n"
                                     "35786;3075;11069;23 : 56 : 4;86164;42164;99044;5,97\r\n"
                                     "400,5;7668;27606;1 : 32 : 34;5554;6778,5;99040;5,97\r\n";
    QTest::addRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << header
                                    + "800;7452;26827;1 : 40 : 52;6052;7178;99035;5.97\r\n"
                                      "35786;3075;11069;23 : 56 : 4;86164;42164;99044;5.97\r\n"
                                      "400.5;7668;27606;1 : 32 : 34;5554;6778.5;99040;5.97\r\n";
}

void TestMeasurements::csvBytes()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, csv);
    // Set before anything is formatted; the file must follow the default locale in force when it
    // is saved.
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
    // The saved file is alone in the folder, so a save by way of a temporary file has to clear
    // that away.
    QCOMPARE(FilesIn(folder.path()), QStringList({"Messreihe.csv"}));
}

void TestMeasurements::worksheetPage_data()
{
    QTest::addColumn<int>("repeats");
    QTest::addColumn<int>("pages");
    QTest::addRow("three flights") << 1 << 1;
    // A class that flies all lesson long: every row on the pages, the text no smaller.
    QTest::addRow("sixty flights") << 20 << 3;
}

void TestMeasurements::worksheetPage()
{
    QFETCH(int, repeats);
    QFETCH(int, pages);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MeasurementSeries series;
    for (int i = 0; i < repeats; ++i)
        SampleRows(series);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = folder.filePath("Arbeitsblatt.pdf");
    MeasurementWindow window(&series);
    window.SaveWorksheetTo(fileName, WorksheetKind::Solution);
    QCOMPARE(FilesIn(folder.path()), QStringList({"Arbeitsblatt.pdf"}));

    QProcess info;
    info.start("pdfinfo", {fileName});
    QVERIFY2(info.waitForFinished(30000), "pdfinfo (poppler-utils) did not finish");
    const QString facts = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(facts.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(pages))), qPrintable(facts));
    QVERIFY2(facts.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")),
             qPrintable(facts));

    QProcess text;
    text.start("pdftotext", {"-layout", fileName, "-"});
    QVERIFY2(text.waitForFinished(30000), "pdftotext (poppler-utils) did not finish");
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    QStringList missing;
    QStringList expected{"Kreisbahnen um die Erde: Messreihe", "Name:",           "Datum:", "Bahnen im Vergleich",
                         "Drittes Keplersches Gesetz",         "r³ ((1000 km)³)", "T² (h²)"};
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
            // Files may grow to 4 KB; a longer write fails instead of ending the program.
            std::optional<FileSizeLimit> limit;
            if (breakOff && !limit.emplace(4096).Applies())
                QSKIP("this system limits no file's size");
            if (worksheet)
                window.SaveWorksheetTo(fileName, WorksheetKind::Pupils);
            else
                window.SaveCsvTo(fileName);
        }
        const QString what = worksheet ? "Das Arbeitsblatt" : "Die Tabelle";
        // Named as the system names files, with its own separators.
        const QString expectedReason = QDir::toNativeSeparators(QString(reason).replace("{folder}", folder.path()));
        QCOMPARE(boxes.Texts, QStringList({QStringLiteral("%1 konnte nicht gespeichert werden: „%2“, denn %3.")
                                               .arg(what, QDir::toNativeSeparators(fileName), expectedReason)}));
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
    const QFontMetricsF metrics{QFont()};
    const OrbitComparisonLayout layout = LayOutComparison(series, area, metrics);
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
    const OrbitComparisonLayout again = LayOutComparison(series, area, metrics);
    QCOMPARE(again.Circles.at(3).Radius, layout.Circles.at(0).Radius);
    QCOMPARE(again.Circles.at(3).Colour, OrbitColour(0));
    QCOMPARE(RowColour(series.Rows(), 3), OrbitColour(0));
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
        // Starting at i + 1 takes each pair once: 10 pairs, each under both kinds of colour
        // blindness, make 20 comparisons. The limit is lower than against the backgrounds because
        // the simulation leaves red and green equal and so brings colours closer.
        for (int j = i + 1; j < 5; ++j) {
            for (const bool red : {true, false}) {
                const double apart = Distance(AsSeenWithout(OrbitColour(i), red), AsSeenWithout(OrbitColour(j), red));
                QVERIFY2(apart > 40, qPrintable(QStringLiteral("%1 and %2: %3").arg(i).arg(j).arg(apart)));
            }
        }
    }
    // The palette starts over after five, so the sixth height shares the first one's colour.
    QCOMPARE(OrbitColour(5), OrbitColour(0));
}

void TestMeasurements::diagramPointsAndCurve()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MeasurementSeries series;
    SampleRows(series);
    const QRectF area(0, 0, 600, 400);
    QImage picture(area.size().toSize(), QImage::Format_RGB32);
    const KeplerDiagramLayout layout(series.Rows(), KeplerAxes{}, area, QFontMetricsF(QFont(), &picture));
    // The axes reach past the largest orbit and its period.
    QVERIFY(layout.MaxX >= 42.164);
    QVERIFY(layout.MaxY >= 86164 / 3600.0);
    QVERIFY(area.contains(layout.Plot));
    QCOMPARE(layout.Points.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QPointF point = layout.Points.at(i);
        const FlightRecord &row = series.Rows().at(i);
        // x and y in proportion to r and T along the axes.
        QCOMPARE((point.x() - layout.Plot.left()) / layout.Plot.width(), row.RadiusKm / 1000 / layout.MaxX);
        QCOMPARE((layout.Plot.bottom() - point.y()) / layout.Plot.height(),
                 static_cast<double>(row.PeriodSeconds) / 3600.0 / layout.MaxY);
        // On the curve of Kepler's third law.
        QVERIFY2(DistanceToPolyline(point, layout.Curve) < 1, qPrintable(QString::number(i)));
    }
    // The curve runs from the Earth's surface to the axis's end and rises all the way.
    QCOMPARE(layout.Curve.front(), layout.At(6378, KeplerPeriod(6.378e6)));
    QCOMPARE(layout.Curve.back().x(), layout.Plot.right());
    for (int i = 1; i < layout.Curve.size(); ++i)
        QVERIFY(layout.Curve.at(i).y() < layout.Curve.at(i - 1).y());

    QPainter painter(&picture);
    PaintKeplerDiagram(painter, area, series.Rows(), KeplerAxes{});
    painter.end();
    // Each point in its orbit's colour; a little right of and below its centre, inside every
    // marker's shape, where the third (400.5 km), drawn last, does not cover the first (800 km).
    for (int i = 0; i < 3; ++i)
        QVERIFY(Distance(picture.pixelColor((layout.Points.at(i) + QPointF(2, 1.5)).toPoint()), OrbitColour(i)) < 8);
    const QPointF onCurve = layout.Curve.at(layout.Curve.size() / 2);
    // Drawn there in ink, give or take a pixel of smoothing.
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy)
        darkest = std::min(darkest, picture.pixelColor(onCurve.toPoint() + QPoint(0, dy)).lightness());
    QVERIFY2(darkest < 100, qPrintable(QString::number(darkest)));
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
    // A window of its own, owned by the main window: on X11 transient for it, so that the window
    // manager keeps it above the flight; still not modal.
    QVERIFY(series->isWindow());
    QCOMPARE(series->parentWidget(), window.get());
    QCOMPARE(series->windowType(), Qt::Dialog);
    QVERIFY(series->windowHandle());
    QCOMPARE(series->windowHandle()->transientParent(), window->windowHandle());
    QCOMPARE(series->windowModality(), Qt::NonModal);
    QVERIFY(!series->testAttribute(Qt::WA_QuitOnClose));
    // To a screen reader still the window it was without an owner, named by its title.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(series);
    QCOMPARE(accessible->role(), QAccessible::Client);
    QCOMPARE(accessible->text(QAccessible::Name), "Messreihe");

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
    for (int i = 0; i < 11; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focus);
        // A list is named by its label, as a screen reader finds it; its own name is its value.
        const auto labels = accessible->relations(QAccessible::Label);
        visited << (qobject_cast<QComboBox *>(focus) && !labels.isEmpty()
                        ? labels.front().first->text(QAccessible::Name)
                        : accessible->text(QAccessible::Name));
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, QStringList({"Messreihe", "Zeile löschen", "Alle löschen", "Tabelle kopieren",
                                   "Als CSV speichern …", "Arbeitsblatt als PDF speichern …", "Schließen",
                                   "Bahnen im Vergleich", "Hochachse:", "Rechtsachse:", "Drittes Keplersches Gesetz"}));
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

void TestMeasurements::headerWhileRowsSelected_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("width");
    // 0: as the window opens; 700: narrowed, beside the main window on a small screen.
    QTest::addRow("nothing selected") << QList<int>{} << 0;
    QTest::addRow("one row") << QList<int>{1} << 0;
    QTest::addRow("every row") << QList<int>{0, 1, 2} << 0;
    QTest::addRow("every row, window narrowed") << QList<int>{0, 1, 2} << 700;
}

void TestMeasurements::headerWhileRowsSelected()
{
    // The header shows the columns of a selection in bold: each column, the last one stretched
    // to the window's edge too, is wide enough for its header in bold, so that nothing is cut off.
    QFETCH(QList<int>, selected);
    QFETCH(int, width);
    // Opened empty, as at the lesson's start, the rows flown afterwards.
    MeasurementSeries series;
    MeasurementWindow window(&series);
    if (width > 0)
        window.resize(width, window.height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SampleRows(series);
    QApplication::processEvents();
    for (const int row : selected)
        window.Table->selectionModel()->select(series.index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QHeaderView *header = window.Table->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    for (int column = 0; column < MeasurementSeries::ColumnCount; ++column) {
        // The room the style leaves a highlighted section's label, asked as the header paints it.
        QStyleOptionHeader section;
        section.initFrom(header);
        section.rect = QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
        section.section = column;
        // As the header shows it: the unit may stand on a line of its own.
        section.text = series.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        section.orientation = Qt::Horizontal;
        section.state |= QStyle::State_On | QStyle::State_Horizontal;
        const int room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &section, header).width();
        int needed = 0;
        for (const QString &line : section.text.split(u'\n'))
            needed = std::max(needed, QFontMetrics(bold).horizontalAdvance(line));
        QVERIFY2(
            room >= needed,
            qPrintable(QStringLiteral("„%1“: %2 px of room, %3 px in bold").arg(section.text).arg(room).arg(needed)));
    }
}

void TestMeasurements::paintsPerFlight()
{
    // The series is drawn again once for a flight's row, never for the run's 24,209 steps.
    const auto window = OpenWindow();
    window->Button7Click();
    MeasurementWindow *series = window->MeasurementsWindow.get();
    QVERIFY(QTest::qWaitForWindowExposed(series));
    // Deals with the paints that belong to opening the window before the counters are attached, so
    // that they are not charged to the flight.
    QCoreApplication::processEvents();
    PaintCounter comparison(series->Comparison);
    PaintCounter diagram(series->Diagram);
    // A table view paints its cells on its viewport, so the counter is placed there and not on the
    // view.
    PaintCounter table(series->Table->viewport());
    window->Button1Click();
    // Widgets ask for a repaint through the event queue, where requests for the same widget are
    // merged. A row added at the end of the run may therefore be drawn only now, and counting
    // earlier could miss it.
    QCoreApplication::processEvents();
    QCOMPARE(window->Measurements->rowCount(), 1);
    QCOMPARE(comparison.Paints, 1);
    QCOMPARE(diagram.Paints, 1);
    QVERIFY2(table.Paints <= 2, qPrintable(QString::number(table.Paints)));
}

void TestMeasurements::keplerLineFromFlights_data()
{
    QTest::addColumn<QList<int>>("heights");
    QTest::addRow("five low orbits") << QList<int>{0, 400, 800, 1200, 2000};
    QTest::addRow("from low to geostationary") << QList<int>{400, 800, 5000, 20200, 35786};
    QTest::addRow("five high orbits") << QList<int>{10000, 20000, 30000, 40000, 50000};
}

void TestMeasurements::keplerLineFromFlights()
{
    // A class's five real flights: T² over r³ lies on a line through the origin, its slope 4π² / GM.
    QFETCH(QList<int>, heights);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto window = OpenWindow();
    for (const int height : heights)
        Fly(*window, QString::number(height));
    const MeasurementSeries &series = *window->Measurements;
    QCOMPARE(series.rowCount(), heights.size());

    // The fit by hand from the table's own texts: Σ x y / Σ x², x = r³, y = T², r in 1,000 km.
    double sumXY = 0, sumXX = 0;
    for (int row = 0; row < series.rowCount(); ++row) {
        const double r = QLocale().toDouble(series.CellText(row, MeasurementSeries::Radius, false)) / 1000;
        const double t = QLocale().toDouble(series.CellText(row, MeasurementSeries::PeriodSeconds, false));
        sumXY += r * r * r * t * t;
        sumXX += r * r * r * r * r * r;
        // Every row's own Earth mass, within half a per cent of 5.97 × 10²⁴ kg, as shown.
        const double shown = QLocale().toDouble(series.CellText(row, MeasurementSeries::EarthMass));
        QVERIFY2(std::abs(shown / 5.97 - 1) < 0.005, qPrintable(series.CellText(row, MeasurementSeries::EarthMass)));
        QCOMPARE(series.CellText(row, MeasurementSeries::EarthMass), QLocale().toString(MassFrom(r * 1000, t), 'f', 2));
    }
    const KeplerLine line = FitKeplerLine(series.Rows());
    QVERIFY2(std::abs(line.Slope / (sumXY / sumXX) - 1) < 1e-9, qPrintable(QString::number(line.Slope)));
    QVERIFY2(std::abs(line.Slope / KeplerRatio - 1) < 0.001, qPrintable(QString::number(line.Slope)));
    QVERIFY2(std::abs(line.Slope / PredictedKeplerSlope() - 1) < 0.001, qPrintable(QString::number(line.Slope)));
    QVERIFY(std::abs(line.DeviationPercent - (line.Slope / KeplerRatio - 1) * 100) < 0.01);

    // Written beside the line, and read with the diagram, once T² over r³ is chosen.
    const QString slope = QLocale().toString(qRound64(sumXY / sumXX));
    const QString deviation = QLocale().toString(std::abs(line.Slope / KeplerRatio - 1) * 100, 'f', 2);
    QCOMPARE(
        KeplerLineText(line),
        QStringList(
            {QStringLiteral("Steigung %1 s² / (1000 km)³").arg(slope),
             QStringLiteral("Abweichung von 4π² / GM: %1%2 %").arg(line.DeviationPercent < 0 ? "−" : "+", deviation)}));
    window->Button7Click();
    MeasurementWindow *measurements = window->MeasurementsWindow.get();
    QVERIFY(!measurements->Diagram->accessibleDescription().contains("Steigung"));
    measurements->SetAxes({.PeriodPower = 2, .RadiusPower = 3});
    QVERIFY2(measurements->Diagram->accessibleDescription().contains(
                 QStringLiteral("Steigung %1 Sekunden hoch 2 je 1000 km hoch 3, %2 Prozent").arg(slope, deviation)),
             qPrintable(measurements->Diagram->accessibleDescription()));
}

void TestMeasurements::earthMassReadBack_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::addRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
}

void TestMeasurements::earthMassReadBack()
{
    // The mass in every row of the copied table and the CSV, read back as a spreadsheet would.
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    MeasurementSeries series;
    SampleRows(series);
    series.Add(RecordFlight(0, 7905.45, 5069));
    const QString header = QStringLiteral("Erdmasse M (10²⁴ kg)");
    const QList<double> expected{MassFrom(7178, 6052), MassFrom(42164, 86164), MassFrom(6778.5, 5554),
                                 MassFrom(6378, 5069)};
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SaveSeriesCsv(series, folder.filePath("Messreihe.csv"));
    QFile file(folder.filePath("Messreihe.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(file.readAll().mid(3));
    const QMimeData *copied = SeriesMimeData(series);
    const QString html = copied->html();
    for (const auto &[what, read] : {std::pair{"copied text", ColumnRead(SeriesPlainText(series), u'\t', header)},
                                     std::pair{"CSV", ColumnRead(csv, u';', header)}}) {
        QCOMPARE(read.size(), expected.size());
        for (int row = 0; row < read.size(); ++row) {
            QVERIFY2(std::abs(read.at(row) / 5.97 - 1) < 0.005, what);
            QVERIFY2(std::abs(read.at(row) - expected.at(row)) <= 0.005, what);
        }
    }
    QVERIFY(html.contains("<th>" + header + "</th>"));
    QCOMPARE(html.count(QStringLiteral("<td>%1</td></tr>").arg(QLocale().toString(5.97, 'f', 2))), 4);
    delete copied;
}

void TestMeasurements::diagramAxes_data()
{
    QTest::addColumn<int>("periodPower");
    QTest::addColumn<int>("radiusPower");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("law");
    QTest::addColumn<QSizeF>("size");
    const QString curve = "Umlaufdauer T in Stunden über Bahnradius r in 1000 km, mit der Kurve "
                          "T = 2π mal Wurzel aus r hoch 3 durch GM:";
    const QString line = "T hoch 2 in Stunden hoch 2 über r hoch 3 in 1000 km hoch 3, mit der "
                         "Geraden durch den Ursprung: Steigung ";
    const QSizeF large(480, 360);
    // As small as the Messreihe's smallest window draws it, beside the flight on 1280 × 800.
    const QSizeF small(280, 150);
    QTest::addRow("T over r: the curve") << 1 << 1 << curve << true << large;
    QTest::addRow("T² over r³: the line") << 2 << 3 << line << true << large;
    QTest::addRow("T³ over r²: nothing drawn")
        << 3 << 2 << "T hoch 3 in Stunden hoch 3 über r hoch 2 in 1000 km hoch 2:" << false << large;
    QTest::addRow("T over r³: nothing drawn")
        << 1 << 3 << "Umlaufdauer T in Stunden über r hoch 3 in 1000 km hoch 3:" << false << large;
    QTest::addRow("T² over r²: nothing drawn")
        << 2 << 2 << "T hoch 2 in Stunden hoch 2 über r hoch 2 in 1000 km hoch 2:" << false << large;
    QTest::addRow("T over r, small") << 1 << 1 << curve << true << small;
    QTest::addRow("T² over r³, small") << 2 << 3 << line << true << small;
}

void TestMeasurements::diagramAxes()
{
    QFETCH(int, periodPower);
    QFETCH(int, radiusPower);
    QFETCH(QString, description);
    QFETCH(bool, law);
    QFETCH(QSizeF, size);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MeasurementSeries series;
    SampleRows(series);
    series.Add(RecordFlight(0, 7905.45, 5069));
    series.Add(RecordFlight(20200e3, 3873.0, 43122));
    const KeplerAxes axes{.PeriodPower = periodPower, .RadiusPower = radiusPower};
    QVERIFY2(DescribeKeplerDiagram(series, axes).startsWith(description),
             qPrintable(DescribeKeplerDiagram(series, axes)));

    const QRectF area(QPointF(0, 0), size);
    QImage drawn(area.size().toSize(), QImage::Format_RGB32);
    const QFontMetricsF metrics(QFont(), &drawn);
    const KeplerDiagramLayout layout(series.Rows(), axes, area, metrics);
    // The vertical axis's title, turned up along the plot's middle, whole inside the picture: the
    // long one where it fits, else the symbol with its unit.
    const double titleLength = metrics.horizontalAdvance(layout.PeriodTitle);
    QVERIFY2(layout.Plot.center().y() - titleLength / 2 >= area.top()
                 && layout.Plot.center().y() + titleLength / 2 <= area.bottom(),
             qPrintable(layout.PeriodTitle));
    // Readable ticks: a handful on each axis, no two labels on each other, the formula or slope
    // clear of them all, every point inside the axes.
    QVERIFY2(layout.XTicks.size() >= 3 && layout.XTicks.size() <= 7, qPrintable(QString::number(layout.XTicks.size())));
    QVERIFY2(layout.YTicks.size() >= 3 && layout.YTicks.size() <= 7, qPrintable(QString::number(layout.YTicks.size())));
    for (int i = 0; i < layout.TickLabels.size(); ++i) {
        QVERIFY(area.contains(layout.TickLabels.at(i)));
        QVERIFY(!layout.TickLabels.at(i).intersects(layout.LawLabel));
        for (int j = i + 1; j < layout.TickLabels.size(); ++j)
            QVERIFY2(!layout.TickLabels.at(i).intersects(layout.TickLabels.at(j)),
                     qPrintable(QString("%1, %2").arg(i).arg(j)));
    }
    for (const QPointF &point : layout.Points)
        QVERIFY(layout.Plot.contains(point));
    // The formula or the slope above the axes' box, where no point, curve or line runs through it.
    QCOMPARE(layout.LawText.isEmpty(), !law);
    if (law) {
        QVERIFY(area.contains(layout.LawLabel));
        QVERIFY(!layout.LawLabel.intersects(layout.Plot));
    }
    // The largest orbit along the axes, worked out by hand in h^n and (1000 km)^n.
    const QPointF largest = layout.Points.at(1);
    QCOMPARE((largest.x() - layout.Plot.left()) / layout.Plot.width() * layout.MaxX, std::pow(42.164, radiusPower));
    QCOMPARE((layout.Plot.bottom() - largest.y()) / layout.Plot.height() * layout.MaxY,
             std::pow(86164 / 3600.0, periodPower));

    // The same diagram without its law: only T over r and T² over r³ differ, by their curve or line.
    QPainter painter(&drawn);
    PaintKeplerDiagram(painter, area, series.Rows(), axes, {.ShowPoints = false});
    painter.end();
    // The title drawn whole, not cut to the plot's height: ink along all of its length.
    int top = drawn.height(), bottom = -1;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < qRound(metrics.height()); ++x) {
            if (drawn.pixelColor(x, y).lightness() < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    QVERIFY2(
        bottom - top + 1 >= titleLength - 4,
        qPrintable(QString("%1: %2 of %3 px drawn").arg(layout.PeriodTitle).arg(bottom - top + 1).arg(titleLength)));
    QImage bare(drawn.size(), QImage::Format_RGB32);
    painter.begin(&bare);
    PaintKeplerDiagram(painter, area, series.Rows(), axes, {.ShowPoints = false, .ShowLaw = false});
    painter.end();
    QCOMPARE(drawn != bare, law);
    if (axes.ShowsLine()) {
        // Along the line of slope 4π² / GM through the origin, converted by hand to h² per (1000 km)³.
        const double slope = KeplerRatio / (3600.0 * 3600.0);
        for (const double share : {0.3, 0.5, 0.7, 0.9}) {
            const double x = layout.MaxX * share;
            const QPoint on(qRound(layout.Plot.left() + layout.Plot.width() * share),
                            qRound(layout.Plot.bottom() - layout.Plot.height() * slope * x / layout.MaxY));
            // In ink there, give or take a pixel of smoothing; paper without the law.
            int darkest = 255;
            for (int dy = -1; dy <= 1; ++dy)
                darkest = std::min(darkest, drawn.pixelColor(on + QPoint(0, dy)).lightness());
            QVERIFY2(darkest < 100, qPrintable(QStringLiteral("%1: %2").arg(share).arg(darkest)));
            QVERIFY(bare.pixelColor(on).lightness() > 128);
        }
    }
}

void TestMeasurements::axesChosenFromTheKeyboard()
{
    MeasurementSeries series;
    SampleRows(series);
    MeasurementWindow window(&series);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    QCOMPARE(window.Axes(), KeplerAxes{});
    window.PeriodAxis->setFocus();
    QTest::keyClick(window.PeriodAxis, Qt::Key_Down);
    window.RadiusAxis->setFocus();
    QTest::keyClick(window.RadiusAxis, Qt::Key_Down);
    QTest::keyClick(window.RadiusAxis, Qt::Key_Down);
    QCOMPARE(window.Axes(), KeplerAxes({.PeriodPower = 2, .RadiusPower = 3}));
    QCOMPARE(window.PeriodAxis->currentText(), "T²");
    QCOMPARE(window.RadiusAxis->currentText(), "r³");
    QCOMPARE(window.RadiusAxis->itemData(2, Qt::AccessibleTextRole).toString(), "r hoch 3");
    QVERIFY(window.Diagram->accessibleDescription().contains("Steigung"));
    QTest::keyClick(window.PeriodAxis, Qt::Key_Up);
    QCOMPARE(window.Axes(), KeplerAxes({.PeriodPower = 1, .RadiusPower = 3}));
    QVERIFY(!window.Diagram->accessibleDescription().contains("Steigung"));
}

void TestMeasurements::comparisonLabelsApart_data()
{
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<QSizeF>("size");
    QTest::addRow("0, 400, 800 km beside the geostationary orbit")
        << QList<double>{0, 400, 800, 35786} << QSizeF(320, 320);
    QTest::addRow("0, 400, 800 km alone") << QList<double>{0, 400, 800} << QSizeF(320, 320);
    QTest::addRow("ten low heights, and some flown twice, on the worksheet's square")
        << QList<double>{0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 400, 800, 36000} << QSizeF(560, 560);
    QTest::addRow("a wide, low window") << QList<double>{0, 400, 800, 20200, 35786} << QSizeF(600, 240);
    QTest::addRow("a class's ten heights, beside the flight on 1920 × 1080")
        << QList<double>{0, 200, 400, 600, 800, 1000, 2000, 5000, 20200, 35786} << QSizeF(401, 606);
}

void TestMeasurements::comparisonLabelsApart()
{
    QFETCH(QList<double>, heights);
    QFETCH(QSizeF, size);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MeasurementSeries series;
    for (const double height : heights)
        series.Add(RecordFlight(height * 1000, 7000, qRound64(KeplerPeriod(OrbitRadius(height)))));
    const QRectF area(QPointF(10, 20), size);
    const OrbitComparisonLayout layout = LayOutComparison(series, area, QFontMetricsF(QFont()));
    QList<QRectF> boxes;
    QStringList labels;
    for (const OrbitCircle &circle : layout.Circles) {
        if (circle.Label.isEmpty())
            continue;
        labels << circle.Label;
        QVERIFY(area.contains(circle.LabelBox));
        // The dot on its own circle.
        QCOMPARE(qRound(QLineF(layout.Centre, circle.LabelAt).length()), qRound(circle.Radius));
        for (const QRectF &other : std::as_const(boxes))
            QVERIFY2(!circle.LabelBox.intersects(other), qPrintable(circle.Label));
        if (!layout.EarthLabel.isNull())
            QVERIFY(!circle.LabelBox.intersects(layout.EarthLabel));
        boxes << circle.LabelBox;
    }
    // No label under another height's dot, which is drawn over it.
    for (const OrbitCircle &circle : layout.Circles) {
        for (const OrbitCircle &other : layout.Circles) {
            if (circle.Label.isEmpty() || other.Label.isEmpty() || &circle == &other)
                continue;
            const QRectF dot(other.LabelAt - QPointF(layout.DotRadius, layout.DotRadius),
                             QSizeF(2 * layout.DotRadius, 2 * layout.DotRadius));
            QVERIFY2(!circle.LabelBox.intersects(dot), qPrintable(circle.Label + " under the dot of " + other.Label));
        }
    }
    // Each distinct height labelled once.
    QStringList distinct;
    for (const double height : heights) {
        const QString label = QLocale().toString(height, 'f', 0).remove(QLocale().groupSeparator()) + " km";
        if (!distinct.contains(label))
            distinct << label;
    }
    QCOMPARE(labels, distinct);
}

void TestMeasurements::placementBesideFlight_data()
{
    // The main window maximised from the screen's top left, its controls at 8, 8 to 1033, 808 (in
    // the screen's logical pixels), the height and readouts' panels at 816, 8 to 1033, 345; at 150 %
    // the screen has two thirds as many logical pixels, and the window shows what fits of them.
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");
    const QRect flight(8, 8, 1025, 800);
    const QRect keep(816, 8, 217, 337);
    QTest::addColumn<QRect>("flight");
    QTest::addColumn<QRect>("keep");
    QTest::addRow("1280x800 at 100 %%: the lower right, below the readouts")
        << QRect(0, 0, 1280, 800) << QRect(640, 353, 640, 447) << flight << keep;
    QTest::addRow("1920x1080 at 100 %%: the free space beside the flight")
        << QRect(0, 0, 1920, 1080) << QRect(1041, 0, 879, 1080) << flight << keep;
    QTest::addRow("2560x1440 at 100 %%: the free space beside the flight")
        << QRect(0, 0, 2560, 1440) << QRect(1041, 0, 1519, 1440) << flight << keep;
    QTest::addRow("1280x800 at 150 %%: as high as the screen lets it")
        << QRect(0, 0, 853, 533) << QRect(213, 133, 640, 400) << flight.intersected(QRect(0, 0, 853, 533))
        << keep.intersected(QRect(0, 0, 853, 533));
    QTest::addRow("1920x1080 at 150 %%: the lower right, up to the period's readout")
        << QRect(0, 0, 1280, 720) << QRect(640, 320, 640, 400) << flight.intersected(QRect(0, 0, 1280, 720))
        << keep.intersected(QRect(0, 0, 1280, 720));
    QTest::addRow("2560x1440 at 150 %%: the free space beside the flight")
        << QRect(0, 0, 1707, 960) << QRect(1041, 0, 666, 960) << flight << keep;
    QTest::addRow("below a top panel, on a second screen") << QRect(1920, 32, 1920, 1048) << QRect(2961, 32, 879, 1048)
                                                           << flight.translated(1920, 32) << keep.translated(1920, 32);
}

void TestMeasurements::placementBesideFlight()
{
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    QFETCH(QRect, flight);
    QFETCH(QRect, keep);
    QCOMPARE(PlaceBesideFlight(available, flight, keep, MeasurementWindowMinimum), placed);
}

void TestMeasurements::placementOnScreens_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("wholeTable"); // every column in view, no scrolling sideways
    QTest::addRow("1280x800 at 100 %%") << "1280x800" << false << false;
    QTest::addRow("1920x1080 at 100 %%") << "1920x1080" << true << true;
    QTest::addRow("2560x1440 at 100 %%") << "2560x1440" << true << true;
    QTest::addRow("1280x800 at 150 %%") << "1280x800@150" << false << false;
    QTest::addRow("1920x1080 at 150 %%") << "1920x1080@150" << false << false;
    QTest::addRow("2560x1440 at 150 %%") << "2560x1440@150" << true << false;
}

void TestMeasurements::placementOnScreens()
{
    QFETCH(QString, screen);
    QFETCH(bool, beside);
    QFETCH(bool, wholeTable);
    QScreen *on = ScreenNamed(screen);
    if (!on)
        QSKIP("run with measurement_screens.json for the screens of a classroom");
    UnexpectedBoxGuard::Install();
    Orbit = OrbitState{};
    auto window = std::make_unique<TForm1>();
    window->setScreen(on);
    window->move(on->availableGeometry().topLeft() + QPoint(40, 40));
    window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect available = on->availableGeometry();
    // At 150 % the maximised frame may fall a pixel short of the screen's edge, by rounding.
    QTRY_VERIFY(window->frameGeometry().width() >= available.width() - 1
                && available.contains(window->frameGeometry().topLeft()));
    window->Button7Click();
    MeasurementWindow *measurements = window->MeasurementsWindow.get();
    QVERIFY(QTest::qWaitForWindowExposed(measurements));
    QCOMPARE(measurements->screen(), on);
    const QRect controls = window->ClientArea->childrenRect();
    const QRect flight(window->ClientArea->mapToGlobal(controls.topLeft()), controls.size());
    const QRect start(window->Button1->mapToGlobal(QPoint(0, 0)), window->Button1->size());
    const QRect period(window->Edit4->mapToGlobal(QPoint(0, 0)), window->Edit4->size());
    QTRY_VERIFY(available.contains(measurements->frameGeometry()));
    const QRect placed = measurements->frameGeometry();
    // The window can be as small as it is placed where room is short.
    const QMargins frame = WindowFrame(*measurements);
    QVERIFY(measurements->minimumSizeHint().grownBy(frame).width() <= MeasurementWindowMinimum.width());
    QVERIFY(measurements->minimumSizeHint().grownBy(frame).height() <= MeasurementWindowMinimum.height());
    QCOMPARE(placed.right(), available.right());
    QVERIFY2(placed.width() >= MeasurementWindowMinimum.width() && placed.height() >= MeasurementWindowMinimum.height(),
             qPrintable(QString("%1 x %2").arg(placed.width()).arg(placed.height())));
    // Start and the period's readout stay in view whatever the screen.
    QVERIFY(!placed.intersects(start));
    QVERIFY(!placed.intersects(period));
    if (beside) {
        QVERIFY(!placed.intersects(flight));
        QCOMPARE(placed.top(), available.top());
        QCOMPARE(placed.bottom(), available.bottom());
    }
    // The headers' units on lines of their own: every column in view, no scrolling sideways.
    if (wholeTable)
        QTRY_VERIFY2(measurements->Table->horizontalHeader()->length() <= measurements->Table->viewport()->width(),
                     qPrintable(QString::number(measurements->Table->horizontalHeader()->length())));
    // Moved by the teacher and closed: opened again where it was left.
    const QRect moved = placed.adjusted(-60, 10, -20, 0);
    measurements->move(moved.topLeft());
    measurements->resize(moved.size() - (placed.size() - measurements->size()));
    QTRY_COMPARE(measurements->frameGeometry(), moved);
    measurements->close();
    QTRY_VERIFY(!measurements->isVisible());
    window->Button7Click();
    QTRY_VERIFY(measurements->isVisible());
    QTRY_COMPARE(measurements->frameGeometry(), moved);
}

void TestMeasurements::reopenedWhereNoScreenIs()
{
    // Left where no screen is any more (a projector unplugged): opened again beside the flight.
    const auto window = OpenWindow();
    window->Button7Click();
    MeasurementWindow *measurements = window->MeasurementsWindow.get();
    QVERIFY(QTest::qWaitForWindowExposed(measurements));
    const QRect beside = measurements->frameGeometry();
    measurements->move(-20000, -20000);
    QTRY_COMPARE(measurements->frameGeometry().topLeft(), QPoint(-20000, -20000));
    measurements->close();
    window->Button7Click();
    QTRY_VERIFY(measurements->isVisible());
    QTRY_COMPARE(measurements->frameGeometry(), beside);
}

int main(int argc, char *argv[])
{
    // The classroom's screens at 150 %, where measurement_screens.json gives them (by their names).
    qputenv("QT_SCREEN_SCALE_FACTORS", "1280x800@150=1.5;1920x1080@150=1.5;2560x1440@150=1.5");
    QApplication application(argc, argv);
    TestMeasurements test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_measurements.moc"
