// The printer of the process, shared by the drawing and printing files of
// source/gui.
#pragma once

#include "gui/app.h"

#include <string>

struct PrinterState {
    bool exists = false;     // a print dialog was accepted once
    bool colour = true;      // prints in colour, else in grey
    std::string pdfPath;     // the file pages go to
    int dotsPerInch = 600;
    AppPoint margins{0, 0};  // of the last AppBeginPrint, printer pixels
};
extern PrinterState Printer;
