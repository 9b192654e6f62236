// The App layer: the plain functions through which the core reaches the user.
// The core never includes Qt headers; it calls these. A Qt implementation stands
// behind them in windowed mode and a headless one in batch and service mode and
// in tests.
#pragma once

// The diagnostic hook of the store's accessors: an empty function that ignores
// its arguments. Failure paths format their message for it so that they stay
// silent; callers rely on it returning.
void NoOp(void* unused, const char* format, ...);

// Shows a printf-formatted message to the user (message box in windowed mode,
// batch-log line in batch mode, a copy in the log window, an echo on the console
// when one is open) and returns the length of the text.
int AppMessage(void* parent, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
