// A recording painter for the layout and paint tests: every character is
// kCharWidth px wide, every line kLineHeight px tall, and every drawing call is
// kept in order.
#pragma once

#include <string>
#include <vector>

inline constexpr int kCharWidth = 8;
inline constexpr int kLineHeight = 16;

struct DrawnText {
    int x;
    int y;
    int flags;
    std::string text;
    int page; // printer pages started before it
};

struct Recording {
    std::vector<DrawnText> texts;
    std::vector<std::vector<int>> polylines;
    int newPages = 0;
    std::vector<void*> closedWindows;
};
extern Recording Recorded;
