#pragma once

#include "HandlerBoundary.h"
#include "ui_Unit1.h"

#include <QMainWindow>

#include <memory>

struct FlightRecord;
class MeasurementSeries;
class MeasurementWindow;
class PictureCommands;
class QInputMethodEvent;
class QKeyEvent;
class QShortcut;

// The program's only window. Its controls are its named members (Edit2, ScrollBar1, PaintBox1 ...);
// its handlers are the slots below, each of which shows a failure in the error box itself.
class TForm1 : public QMainWindow, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Where the window sits and how large it is, frame included, when first restored from its
    // maximised start, as far as the screen has room for it.
    static constexpr QRect DesignedBounds{168, 254, 1126, 987};

    // The user's regional separators, read at start and whenever the system's settings change.
    QString ThousandsSeparator;
    QString DecimalSeparator;

    // The drawing area's context menu and Ctrl+S: its picture copied or saved.
    PictureCommands *Pictures = nullptr;

    // A row for every flight that showed its period, and the window "Messreihe" that shows them,
    // made when first opened. The window is this one's child too; the pointer deletes it first.
    MeasurementSeries *Measurements = nullptr;
    std::unique_ptr<MeasurementWindow> MeasurementsWindow;

    // Adds the row of a flight that showed its period, once per flight: a Start's own, or one the
    // run loop ended after the Start's handler had returned.
    void AddToMeasurements(const FlightRecord &flown);

    // Escape while the info box is shown: "Infobox schließen".
    QShortcut *InfoBoxEscape = nullptr;

    // Returns whether a key press may reach Edit2: digits, backspace and keys that type no character.
    bool Edit2KeyPress(const QKeyEvent &event) const;
    // Text that a dead key or an input method commits to Edit2 is typed text too: only its digits pass.
    static void Edit2Commit(QInputMethodEvent &event);

    // Every handler's boundary, the picture commands' too: a failure ends the handler's remaining
    // steps here, never inside Qt, and shows its message in the error box; the program goes on.
    template <typename Steps>
    void RunHandler(Steps &&steps)
    {
        RunHandlerIn(this, steps);
    }

public slots:
    void FormCreate();
    void Button1Click();
    void ScrollBar1Change();
    void Edit2Change();
    void Button4Click();
    void Button2Click();
    void Button5Click();
    void Button3Click();
    void Button6Click();
    void Button7Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ReadRegionalSettings();
    // Empties what the last flight showed, which a new orbit makes stale: the period. A readout
    // that a flight writes is cleared here, and so whenever the altitude changes or on "Löschen".
    void ClearFlightReadouts();
    // Empties every readout: the speed too, which InitOrbit writes again for each orbit.
    void ClearReadouts();
};

// The one main window, as the run routines reach it.
extern TForm1 *Form1;

// Writes the text only when it differs, so that the same text fires no change handler.
void WriteText(QLineEdit *edit, const QString &text);
