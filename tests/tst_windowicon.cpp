// The window's icon and the name by which desktops match the window to its menu entry.

#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>

namespace {

QString resourcePath(const QString &relative)
{
    return QStringLiteral(KREISBAHNEN_RESOURCES_DIR "/") + relative;
}

QString committedIcon(int size)
{
    return resourcePath(
        QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(QGuiApplication::desktopFileName()));
}

// Notes whether any widget was painted before a window was first given an icon.
class FirstIconWatch : public QObject {
public:
    FirstIconWatch() { QCoreApplication::instance()->installEventFilter(this); }

    bool IconSet = false;
    bool PaintedBeforeIcon = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && !IconSet && event->type() == QEvent::Paint)
            Painted = true;
        if (widget && widget->isWindow() && !IconSet && event->type() == QEvent::WindowIconChange
            && !widget->windowIcon().isNull()) {
            IconSet = true;
            PaintedBeforeIcon = Painted;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool Painted = false;
};

} // namespace

class TestWindowIcon : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void compiledInWhereTheThemeHasNone();
    void themeIconWins();
    void entryIconAndWindowAgree();
    void setAfterTheFirstPaint();

private:
    QStringList DefaultSearchPaths = QIcon::themeSearchPaths();
    QString DefaultTheme = QIcon::themeName();
};

void TestWindowIcon::cleanup()
{
    QIcon::setThemeSearchPaths(DefaultSearchPaths);
    QIcon::setThemeName(DefaultTheme);
}

void TestWindowIcon::compiledInWhereTheThemeHasNone()
{
    QTemporaryDir emptyThemes;
    QIcon::setThemeSearchPaths({emptyThemes.path()});
    QIcon::setFallbackSearchPaths({});

    const auto window = OpenWindow();
    QTRY_VERIFY(!window->windowIcon().isNull());
    const QIcon icon = window->windowIcon();
    QVERIFY(!icon.isNull());
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    const QList<QSize> expected{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    QCOMPARE(sizes, expected);
    // Each size is the committed rendering itself, not a scaled neighbour.
    for (const QSize size : expected) {
        // Compared premultiplied, as a pixmap holds it, so the corners' half-transparent pixels match.
        const auto format = QImage::Format_ARGB32_Premultiplied;
        const QImage shown = icon.pixmap(size).toImage().convertToFormat(format);
        const QImage committed = QImage(committedIcon(size.width())).convertToFormat(format);
        QVERIFY2(!committed.isNull(), qPrintable(committedIcon(size.width())));
        QVERIFY2(shown == committed, qPrintable(QStringLiteral("%1 px").arg(size.width())));
    }
}

void TestWindowIcon::themeIconWins()
{
    // A theme holding the program's icon as a plain red square, as an installed package's would.
    QTemporaryDir themes;
    const QString theme = themes.filePath(QStringLiteral("test-theme"));
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/48x48/apps")));
    {
        QSettings index(theme + QStringLiteral("/index.theme"), QSettings::IniFormat);
        index.setValue(QStringLiteral("Icon Theme/Name"), QStringLiteral("Test"));
        index.setValue(QStringLiteral("Icon Theme/Directories"), QStringLiteral("48x48/apps"));
        index.setValue(QStringLiteral("48x48/apps/Size"), 48);
        index.setValue(QStringLiteral("48x48/apps/Type"), QStringLiteral("Fixed"));
    }
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(theme + QStringLiteral("/48x48/apps/io.github.kreisbahnen.Kreisbahnen.png")));
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("test-theme"));

    const auto window = OpenWindow();
    QTRY_VERIFY(!window->windowIcon().isNull());
    const QImage shown = window->windowIcon().pixmap(48, 48).toImage();
    QCOMPARE(shown.size(), QSize(48, 48));
    QCOMPARE(shown.pixelColor(24, 24), QColor(Qt::red));
}

void TestWindowIcon::entryIconAndWindowAgree()
{
    // The desktop entry is found by the window's desktop file name, and names the icon
    // that is installed into the theme.
    const auto window = OpenWindow();
    const QString id = QGuiApplication::desktopFileName();
    const QString entry = resourcePath(id + QStringLiteral(".desktop"));
    QVERIFY2(QFile::exists(entry), qPrintable(entry));
    QSettings desktopEntry(entry, QSettings::IniFormat);
    QCOMPARE(desktopEntry.value(QStringLiteral("Desktop Entry/Icon")).toString(), id);
    QVERIFY(QFile::exists(resourcePath(QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(id))));
    QVERIFY(QFile::exists(committedIcon(48)));
}

void TestWindowIcon::setAfterTheFirstPaint()
{
    // The theme look-up and the decoding of the icon hold up no part of the first picture.
    FirstIconWatch watch;
    const auto window = OpenWindow();
    QTRY_VERIFY(watch.IconSet);
    QVERIFY(watch.PaintedBeforeIcon);
    QVERIFY(!window->windowIcon().isNull());
}

QTEST_MAIN(TestWindowIcon)
#include "tst_windowicon.moc"
