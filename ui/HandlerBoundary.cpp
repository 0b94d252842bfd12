/*
 * Turns a caught exception into error-box text, reading every type but ConversionError from what()
 * as UTF-8.
 */
#include "HandlerBoundary.h"

#include "ErrorBox.h"
#include "TextConversion.h"

#include <QString>

void ShowFailure(QWidget *window, const std::exception &failure)
{
    const auto *rejected = dynamic_cast<const ConversionError *>(&failure);
    ShowErrorBox(window, rejected ? rejected->Message() : QString::fromUtf8(failure.what()));
}
