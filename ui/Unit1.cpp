#include "Unit1.h"

#include "Accessibility.h"
#include "ApplicationIcon.h"
#include "DesignedPlacement.h"
#include "EnterPressesButtons.h"
#include "ErrorBox.h"
#include "FocusMark.h"
#include "MeasurementSeries.h"
#include "MeasurementWindow.h"
#include "MenuWithoutShortcuts.h"
#include "OrbitModel.h"
#include "OrbitRun.h"
#include "PictureCommands.h"
#include "ShownToScreenReaders.h"
#include "StackRoom.h"
#include "TextConversion.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QScopedValueRollback>
#include <QShortcut>

TForm1 *Form1 = nullptr;

namespace {

// Each Start during a run nests one more run on the stack, a few KB each. What must stay free
// below the deepest run: room for the error box that refuses one more, and for whatever its
// event loop handles meanwhile (painting, a screen reader's questions), several times over.
constexpr std::size_t StackRoomForErrorBox = 1024 * 1024;

// Whether the box that refuses a Start for want of stack is open.
bool StackOverflowShown = false;

} // namespace

void WriteText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    // The pictures live in this static library; register them before the layout needs them.
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(earth_pixels);
    // The run routines reach the window through Form1, and the creation event already runs them.
    Form1 = this;
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    setupUi(this);
    new DesignedPlacement(this, DesignedBounds);
    SetIconAfterFirstPaint(this);
    SetUpAccessibility(this);
    MarkFocus(this);
    PressButtonsWithEnter(this);

    ReadRegionalSettings();
    Pictures = new PictureCommands(this);
    Measurements = new MeasurementSeries(this);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TForm1::ScrollBar1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TForm1::Edit2Change);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    // Escape closes the info box as a dialog's, wherever the focus is in the window.
    InfoBoxEscape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &TForm1::Button5Click);
    InfoBoxEscape->setEnabled(false);
    ReportShownAndHidden(Panel5);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    Edit2->installEventFilter(this);
    OfferMenuWithoutShortcuts(Edit2);
    ScrollBar1->installEventFilter(this);
    ScrollBar2->installEventFilter(this);

    FormCreate();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::ReadRegionalSettings()
{
    const QLocale system = QLocale::system();
    ThousandsSeparator = system.groupSeparator();
    DecimalSeparator = system.decimalPoint();
}

void TForm1::FormCreate()
{
    RunHandler([] { InitOrbit(); });
}

void TForm1::Button1Click()
{
    // Refused as a stack overflow, before the stack runs out; the runs below go on. While the box
    // says so, further Starts are refused without another box on the little stack left.
    if (StackRoomLeft() < StackRoomForErrorBox) {
        if (!StackOverflowShown) {
            const QScopedValueRollback shown(StackOverflowShown, true);
            ShowErrorBox(this, QStringLiteral("Stapelüberlauf"));
        }
        return;
    }
    RunHandler([this] {
        InitOrbit();
        // Once per flight that showed its period: a Start during the run adds its own row.
        if (const auto flown = RunOrbit())
            AddToMeasurements(*flown);
    });
}

void TForm1::AddToMeasurements(const FlightRecord &flown)
{
    Measurements->Add(flown);
}

void TForm1::ScrollBar1Change()
{
    RunHandler([this] {
        WriteText(Edit2, QString::number(ScrollBar1->value()));
        InitOrbit();
        ClearFlightReadouts();
    });
}

bool TForm1::Edit2KeyPress(const QKeyEvent &event) const
{
    const QString typed = event.text();
    if (typed.isEmpty())
        return true;
    // Delete and the focus keys type a control character on X11 but no character for the field.
    switch (event.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    const QChar c = typed.front();
    return typed.size() == 1 && ((c >= u'0' && c <= u'9') || c == u'\b');
}

void TForm1::Edit2Commit(QInputMethodEvent &event)
{
    QString digits = event.commitString();
    digits.removeIf([](QChar c) { return c < u'0' || c > u'9'; });
    if (digits.size() != event.commitString().size())
        event.setCommitString(digits, event.replacementStart(), event.replacementLength());
}

void TForm1::Edit2Change()
{
    RunHandler([this] {
        const int start = Edit2->hasSelectedText() ? Edit2->selectionStart() : Edit2->cursorPosition();
        Edit2->setSelection(start, 1);
        if (Edit2->text().isEmpty())
            WriteText(Edit2, QStringLiteral("0"));
        InitOrbit();
        ScrollBar1->setValue(TextToInteger(Edit2->text()));
    });
}

void TForm1::Button4Click()
{
    RunHandler([this] {
        Orbit.StopRequested = true;
        PaintBox1->RefreshArea();
        ClearReadouts();
    });
}

void TForm1::ClearFlightReadouts()
{
    Edit4->clear();
    // The clock of a run that flies on goes on: its time counts from that run's Start.
    if (!RunFlies() || Orbit.StopRequested)
        Edit5->clear();
}

void TForm1::ClearReadouts()
{
    Edit3->clear();
    ClearFlightReadouts();
}

void TForm1::Button2Click()
{
    RunHandler([this] {
        Panel5->show();
        InfoBoxEscape->setEnabled(true);
        Button4->click();
        // As a dialog opens: the focus on the box's text, read from its start. The focus comes first:
        // a screen reader that hears the caret move in a text with the focus before it hears of the
        // focus takes the focus as known and says nothing of it.
        Image2->setFocus(Qt::OtherFocusReason);
        // Laid out only when first asked for: at start it would cost time for a box nobody sees.
        if (Image2->document()->isEmpty()) {
            QFile info(QStringLiteral(":/info.html"));
            if (info.open(QIODevice::ReadOnly)) {
                // Set as a label sets it: no margin of the editor's own around the text.
                Image2->document()->setDocumentMargin(0);
                Image2->setHtml(QString::fromUtf8(info.readAll()));
            }
        }
        Image2->moveCursor(QTextCursor::Start);
    });
}

void TForm1::Button5Click()
{
    // The focus goes back to the button that opened the box, as desktops return it; hidden with
    // the focus inside, the box would hand it to the altitude slider, whose next arrow key
    // changes the altitude.
    RunHandler([this] {
        Button2->setFocus(Qt::OtherFocusReason);
        InfoBoxEscape->setEnabled(false);
        Panel5->hide();
    });
}

void TForm1::Button3Click()
{
    RunHandler([this] {
        Orbit.StopRequested = true;
        close();
    });
}

void TForm1::Button7Click()
{
    RunHandler([this] {
        // A window of its own beside this one, owned by it: it stays above this one while the
        // teacher types the next height, and is placed where it does not hide the flight.
        if (!MeasurementsWindow) {
            MeasurementsWindow = std::make_unique<MeasurementWindow>(Measurements, this);
            MeasurementsWindow->setScreen(screen());
        }
        // The controls as they stand on the screen, as far as the scrolled window shows them.
        const QRect shown(FormScrollArea->viewport()->mapToGlobal(QPoint(0, 0)), FormScrollArea->viewport()->size());
        const auto onScreen = [this, &shown](const QRect &inClientArea) {
            return QRect(ClientArea->mapToGlobal(inClientArea.topLeft()), inClientArea.size()).intersected(shown);
        };
        MeasurementsWindow->ShowBeside(onScreen(ClientArea->childrenRect()),
                                       onScreen(Panel1->geometry().united(Panel2->geometry())));
    });
}

void TForm1::Button6Click()
{
    RunHandler([this] {
        const bool wasHeld = RunHeld();
        HoldRun(!wasHeld);
        // Qt 6.4 workaround: Qt 6.4 sends the button's new caption as a name change that Orca 43
        // cannot read (it says only the key pressed), so the change is announced as news. Removable
        // once the caption's own change is heard (the listening test tells; Qt 6.8 has a proper
        // announcement event besides).
        if (RunHeld() != wasHeld)
            Announce(this, RunHeld() ? QStringLiteral("Flug angehalten") : QStringLiteral("Flug geht weiter"));
    });
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit2 && event->type() == QEvent::InputMethod)
        Edit2Commit(*static_cast<QInputMethodEvent *>(event));
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto &keyEvent = *static_cast<QKeyEvent *>(event);
    if (watched == Edit2) {
        // A single-line field has no use for these; the line edit would pass them on to the
        // scroll area around the controls, which would scroll the whole window.
        switch (keyEvent.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return !Edit2KeyPress(keyEvent);
        }
    }
    // Qt's scroll bars move left on the right arrow key; ours move the way the arrow points.
    auto *scrollBar = qobject_cast<QScrollBar *>(watched);
    if (scrollBar && (keyEvent.key() == Qt::Key_Right || keyEvent.key() == Qt::Key_Left)) {
        scrollBar->triggerAction(keyEvent.key() == Qt::Key_Right ? QAbstractSlider::SliderSingleStepAdd
                                                                 : QAbstractSlider::SliderSingleStepSub);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        ReadRegionalSettings();
    QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // However the window is closed, a run in progress ends with it.
    Orbit.StopRequested = true;
    QMainWindow::closeEvent(event);
}
