#include "WindowFixture.h"

#include "OrbitRun.h"

#include <QFocusFrame>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// The window under the desktop's colour schemes: light, dark and high contrast. The palette is the
// application's, set before the window exists, as a platform theme sets it. Everything is measured
// on the rendered pixels, whatever the style sheet says.
namespace {

// WCAG 2.1 relative luminance of an sRGB colour.
double Luminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double Contrast(QRgb a, QRgb b)
{
    const double first = Luminance(a);
    const double second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QPalette DarkPalette()
{
    // Close to what the GTK theme hands Qt under Adwaita's dark variant.
    QPalette dark(QColor(238, 238, 236), QColor(53, 53, 53), QColor(80, 80, 80), QColor(27, 27, 27), QColor(40, 40, 40),
                  QColor(238, 238, 236), Qt::white, QColor(45, 45, 45), QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    dark.setColor(QPalette::Highlight, QColor(21, 83, 158));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

QPalette HighContrastPalette()
{
    // White on black, with the loud highlight that high-contrast schemes use.
    QPalette contrast(Qt::white, Qt::black, Qt::white, QColor(128, 128, 128), QColor(160, 160, 160), Qt::white,
                      Qt::white, Qt::black, Qt::black);
    contrast.setColor(QPalette::ButtonText, Qt::white);
    contrast.setColor(QPalette::Highlight, QColor(26, 235, 255));
    contrast.setColor(QPalette::HighlightedText, Qt::black);
    return contrast;
}

// The application's palette for one test, restored after it.
class PaletteScope {
public:
    explicit PaletteScope(const QPalette &palette) { QApplication::setPalette(palette); }
    ~PaletteScope() { QApplication::setPalette(Original); }
    PaletteScope(const PaletteScope &) = delete;
    PaletteScope &operator=(const PaletteScope &) = delete;

private:
    const QPalette Original = QApplication::palette();
};

QImage Rendered(TForm1 *form)
{
    QCoreApplication::processEvents();
    return form->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect PlaceIn(TForm1 *form, const QWidget *widget)
{
    return QRect(widget->mapTo(form, QPoint(0, 0)), widget->size());
}

struct TextMeasure {
    QRgb background = 0;
    double contrast = 1;  // of the text's strongest pixels against the background
    int strongPixels = 0; // pixels at 4.5 : 1 or more
};

// The background is the commonest colour inside the control; the text is what stands out from it.
TextMeasure MeasureText(const QImage &image, const QRect &inside)
{
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    TextMeasure measure;
    measure.background =
        std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
    for (const auto &[colour, count] : counts) {
        const double contrast = Contrast(colour, measure.background);
        measure.contrast = std::max(measure.contrast, contrast);
        if (contrast >= 4.5)
            measure.strongPixels += count;
    }
    return measure;
}

QRgb Commonest(const QImage &image, const QRect &inside, const QRect &except = {})
{
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!except.contains(x, y))
                ++counts[image.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
}

// How well a control's outline stands out from what lies round it: at each point along its four
// sides (its corners left out, which may be rounded), the pixel just outside against the stronger
// of the two just inside, an edge line or the face behind it. A line one pixel wide that meets the
// outline (an arrow box's side) is bridged by its neighbours; the weakest point counts.
double EdgeContrast(const QImage &image, const QRect &place)
{
    constexpr int corner = 4;
    const auto side = [&](QPoint from, QPoint along, QPoint inward, int length) {
        std::vector<double> contrasts;
        for (int i = 0; i < length; ++i) {
            const QPoint edge = from + i * along;
            const QRgb around = image.pixel(edge - inward);
            contrasts.push_back(
                std::max(Contrast(around, image.pixel(edge)), Contrast(around, image.pixel(edge + inward))));
        }
        double weakest = 21;
        for (std::size_t i = 0; i < contrasts.size(); ++i) {
            const bool between = i > 0 && i + 1 < contrasts.size();
            const double neighbours = between ? std::min(contrasts[i - 1], contrasts[i + 1]) : 0;
            weakest = std::min(weakest, std::max(contrasts[i], neighbours));
        }
        return weakest;
    };
    const int width = place.width() - 2 * corner;
    const int height = place.height() - 2 * corner;
    return std::min({side(place.topLeft() + QPoint(corner, 0), {1, 0}, {0, 1}, width),
                     side(place.bottomLeft() + QPoint(corner, 0), {1, 0}, {0, -1}, width),
                     side(place.topLeft() + QPoint(0, corner), {0, 1}, {1, 0}, height),
                     side(place.topRight() + QPoint(0, corner), {0, 1}, {-1, 0}, height)});
}

// Where the style puts one part of a scroll bar, in the bar's own coordinates.
QRect ScrollBarPart(QScrollBar *bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// The strongest mark inside an area against its commonest colour, and how many pixels reach 3 : 1.
std::pair<double, int> MarkContrast(const QImage &image, const QRect &inside)
{
    const QRgb background = Commonest(image, inside);
    double strongest = 1;
    int marked = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const double contrast = Contrast(image.pixel(x, y), background);
            strongest = std::max(strongest, contrast);
            marked += contrast >= 3 ? 1 : 0;
        }
    }
    return {strongest, marked};
}

void AddPaletteRows()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addRow("light default") << QApplication::style()->standardPalette();
    QTest::addRow("dark") << DarkPalette();
    QTest::addRow("high contrast") << HighContrastPalette();
}

} // namespace

class TestThemes : public QObject {
    Q_OBJECT

private slots:
    void textContrast_data();
    void textContrast();
    void nonTextContrast_data();
    void nonTextContrast();
    void focusMarked_data();
    void focusMarked();
};

void TestThemes::textContrast_data()
{
    AddPaletteRows();
}

void TestThemes::textContrast()
{
    QFETCH(QPalette, palette);
    const PaletteScope scope(palette);
    const auto form = OpenWindow();
    // The info box open, as INFO opens it, and both readouts filled again after it.
    form->Button2Click();
    InitOrbit();
    ShowPeriod(6052);
    const QImage image = Rendered(form.get());

    QStringList failures;
    const auto check = [&failures](const QString &what, const TextMeasure &measure) {
        // A handful of pixels at full strength: the strokes of the letters, not one stray dot.
        if (measure.contrast < 4.5 || measure.strongPixels < 10)
            failures << QStringLiteral("%1: %2 : 1 against %3 (%4 pixels at 4.5 : 1)")
                            .arg(what)
                            .arg(measure.contrast, 0, 'f', 2)
                            .arg(QColor(measure.background).name())
                            .arg(measure.strongPixels);
    };
    int controls = 0;
    for (QWidget *control : form->ClientArea->findChildren<QWidget *>()) {
        const bool framed = qobject_cast<QPushButton *>(control) || qobject_cast<QLineEdit *>(control);
        if (!framed && !qobject_cast<QLabel *>(control) && !qobject_cast<QTextEdit *>(control))
            continue;
        ++controls;
        QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
        // Inside the frame of a button or field, where its text and its own background are.
        const QRect place = PlaceIn(form.get(), control);
        check(control->objectName(), MeasureText(image, framed ? place.adjusted(3, 3, -3, -3) : place));
    }
    QCOMPARE(controls, 20);

    // The readouts' text selected, as Tab leaves it: measured where the selection lies.
    form->Edit3->selectAll();
    form->Edit4->selectAll();
    const QImage selected = Rendered(form.get());
    for (QLineEdit *readout : {form->Edit3, form->Edit4}) {
        const QRect place = PlaceIn(form.get(), readout).adjusted(6, 3, -6, -3);
        check(readout->objectName() + " selected", MeasureText(selected, place.adjusted(0, 0, -place.width() / 2, 0)));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
}

void TestThemes::nonTextContrast_data()
{
    AddPaletteRows();
}

void TestThemes::nonTextContrast()
{
    // What shows where a control is and in which state, at 3 : 1 or more, as a projector needs it.
    QFETCH(QPalette, palette);
    const PaletteScope scope(palette);
    const auto form = OpenWindow();
    form->Button2Click();
    QApplication::setActiveWindow(form.get());
    // No focus frame in the way: it is measured on its own below.
    form->Button5->setFocus();
    form->Button5->clearFocus();
    const QImage image = Rendered(form.get());

    QStringList failures;
    const auto check = [&failures](const QString &what, double contrast) {
        if (contrast < 3)
            failures << QStringLiteral("%1: %2 : 1").arg(what).arg(contrast, 0, 'f', 2);
    };
    for (QScrollBar *bar : {form->ScrollBar1, form->ScrollBar2}) {
        const QPoint origin = bar->mapTo(form.get(), QPoint(0, 0));
        const QRect handle = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider).translated(origin);
        const QRect groove = ScrollBarPart(bar, QStyle::SC_ScrollBarGroove).translated(origin);
        QVERIFY2(handle.width() >= 8 && groove.contains(handle), qPrintable(bar->objectName()));
        const QRgb handleColour = Commonest(image, handle.adjusted(1, 2, -1, -2));
        const QRgb grooveColour = Commonest(image, groove.adjusted(1, 2, -1, -2), handle.adjusted(-1, 0, 1, 0));
        check(bar->objectName() + " handle against groove", Contrast(handleColour, grooveColour));
        check(bar->objectName() + " against the panel", EdgeContrast(image, PlaceIn(form.get(), bar)));
        for (const auto part : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
            const QRect arrow = ScrollBarPart(bar, part).translated(origin).adjusted(2, 2, -2, -2);
            const auto [contrast, pixels] = MarkContrast(image, arrow);
            // A triangle, not a stray dot.
            check(QStringLiteral("%1 arrow %2 (%3 pixels at 3 : 1)")
                      .arg(bar->objectName(), part == QStyle::SC_ScrollBarSubLine ? "left" : "right")
                      .arg(pixels),
                  pixels >= 8 ? contrast : 1);
        }
    }
    for (QWidget *control : form->ClientArea->findChildren<QWidget *>()) {
        if (qobject_cast<QPushButton *>(control) || qobject_cast<QLineEdit *>(control))
            check(control->objectName() + " edge against its panel", EdgeContrast(image, PlaceIn(form.get(), control)));
    }

    // The focus frame against what lies round it, on a button, a field and a slider.
    for (QWidget *control : std::initializer_list<QWidget *>{form->Button1, form->Edit2, form->ScrollBar2}) {
        control->setFocus(Qt::TabFocusReason);
        const auto *frame = form->findChild<QFocusFrame *>();
        QVERIFY(frame && frame->isVisible());
        check(control->objectName() + " focus frame", EdgeContrast(Rendered(form.get()), PlaceIn(form.get(), frame)));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
}

void TestThemes::focusMarked_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QString>("name");

    const QList<std::pair<const char *, QPalette>> palettes{{"light default", QApplication::style()->standardPalette()},
                                                            {"dark", DarkPalette()},
                                                            {"high contrast", HighContrastPalette()}};
    for (const auto &[paletteName, palette] : palettes) {
        for (const char *name :
             {"Button1", "Button4", "ScrollBar1", "ScrollBar2", "Edit2", "Edit3", "Edit4", "PaintBox1"})
            QTest::addRow("%s, %s", paletteName, name) << palette << name;
    }
}

void TestThemes::focusMarked()
{
    // The mark must change the pixels round the control by at least 3 : 1 over an area as large
    // as a line two pixels thick round it.
    QFETCH(QPalette, palette);
    QFETCH(QString, name);
    const PaletteScope scope(palette);
    const auto form = OpenWindow();
    QApplication::setActiveWindow(form.get());
    auto *control = form->findChild<QWidget *>(name);
    QVERIFY(control);
    // The focus comes by the keyboard, as styles mark it only then.
    form->ScrollBar1->setFocus();
    for (int presses = 0; presses < 12 && !control->hasFocus(); ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(control->hasFocus());
    const QImage with = Rendered(form.get());
    QTest::keyClick(control, Qt::Key_Tab);
    QVERIFY(!control->hasFocus());
    const QImage without = Rendered(form.get());

    const QRect place = PlaceIn(form.get(), control);
    const QRect around = place.adjusted(-3, -3, 3, 3);
    const QRect interior = place.adjusted(3, 3, -3, -3);
    int marked = 0;
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (!interior.contains(x, y) && Contrast(with.pixel(x, y), without.pixel(x, y)) >= 3)
                ++marked;
    const int perimeter = 2 * (place.width() + place.height());
    QVERIFY2(marked >= 2 * perimeter, qPrintable(QStringLiteral("%1 pixels changed by 3 : 1 or more round a "
                                                                "perimeter of %2")
                                                     .arg(marked)
                                                     .arg(perimeter)));
}

QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
