#pragma once

#include "ui/transfer/PrintContent.h"

class QPrinter;
class QWidget;

namespace quillbox {

/// Prints a clipboard through Qt's print support.
namespace ClipboardPrinter {

/// Sets the page of \a printer as \a content wants it: no margins for a
/// picture, one inch all round for text.
void preparePrinter(QPrinter &printer, const PrintContent &content);

/// Draws \a content on \a printer, prepared by preparePrinter(): a picture
/// scaled down to fit if it must and centred; text laid out to the page's
/// width, on as many pages as it takes. False when nothing could be drawn.
bool print(QPrinter &printer, const PrintContent &content);

/// Shows the print dialog for \a content over \a parent and prints on
/// \a printer when the user confirms. The printer is the program's shared
/// one: the choices made in the dialog stay for the next print. False when
/// cancelled or when printing failed.
bool printWithDialog(QPrinter &printer, const PrintContent &content, QWidget *parent);

} // namespace ClipboardPrinter

} // namespace quillbox
