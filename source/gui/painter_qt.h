// The QPainter side of the App painter, for the Qt files of source/gui (the
// result canvas paints a page through it).
#pragma once

#include "gui/app.h"

#include <memory>

class QPainter;

// An App painter drawing with `painter`, which stays the caller's.
std::unique_ptr<AppPainter> AppWrapQPainter(QPainter* painter);
