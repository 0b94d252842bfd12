// The smallest Qt Widgets program with a window: the reference that start-up time and memory
// of kreisbahnen are compared with. An optional WIDTHxHEIGHT argument shows the label at that
// size, to tell the cost of a large window apart from the cost of what is in it.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Kreisbahnen"));
    if (argc > 1) {
        const QStringList size = QString::fromLocal8Bit(argv[1]).split(u'x');
        if (size.size() == 2)
            label.resize(size[0].toInt(), size[1].toInt());
    }
    label.show();
    return application.exec();
}
