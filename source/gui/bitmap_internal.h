// The pictures of the bitmap cache, for the Qt files of source/gui.
#pragma once

#include "gui/app.h"

#include <QPixmap>

// The pixmap of a cached bitmap.
const QPixmap& BitmapPixmap(const AppBitmap* bitmap);
