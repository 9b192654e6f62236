// The App painter calls of the result drawing, recorded.
#include "recording_painter.h"

#include "results/results_internal.h"

// Defines the App painter calls for the tests: texts, polylines, page starts and closed windows go
// in call order into one shared record, while font, colour and pen calls do nothing. The record is
// not cleared here, so its content carries over from test to test unless a test resets it.
Recording Recorded;

void AppSetResultFont(void*, int) {}

void AppTextExtent(void*, const char* text, int* width, int* height)
{
    // Either result may be left out by passing null.
    if (width != nullptr)
        *width = static_cast<int>(Utf8Length(text)) * kCharWidth;
    if (height != nullptr)
        *height = kLineHeight;
}

void AppDrawText(void*, int x, int y, int flags, const char* text)
{
    Recorded.texts.push_back({x, y, flags, text, Recorded.newPages});
}

void AppSetTextColor(int, int) {}

void AppSetLinePen(int, int, int) {}

void AppDrawPolyline(void*, const int* points, int count)
{
    // The array holds `count` x, y pairs, so twice as many integers are copied.
    Recorded.polylines.emplace_back(points, points + 2 * count);
}

void AppPrinterNewPage(void*)
{
    ++Recorded.newPages;
}

void AppCloseResultWindow(kvWidget* window)
{
    Recorded.closedWindows.push_back(window);
}
