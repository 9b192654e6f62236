// The bitmap cache: pictures loaded by name from the program's Data folder,
// once per run, and shown in labels and on push buttons.
#include "gui/app.h"
#include "gui/bitmap_internal.h"
#include "gui/dialog_internal.h"
#include "startup/startup.h"

#include <QBitmap>
#include <QGuiApplication>

#include <memory>

struct AppBitmap {
    std::string name;
    QPixmap pixmap;
};

namespace {

std::unique_ptr<AppBitmap> cache[BITMAP_CACHE_SLOTS];

} // namespace

const QPixmap& BitmapPixmap(const AppBitmap* bitmap)
{
    return bitmap->pixmap;
}

const AppBitmap* AppLoadBitmap(const char* name, int mask)
{
    std::string key = name ? name : "";
    if (key.size() >= 64) {
        AppMessage(nullptr, "ERROR: Bitmap name too long");
        return nullptr;
    }
    std::unique_ptr<AppBitmap>* freeSlot = nullptr;
    for (auto& slot : cache) {
        if (slot && slot->name == key)
            return slot.get();
        if (!slot && !freeSlot)
            freeSlot = &slot;
    }
    if (!freeSlot) {
        AppMessage(nullptr, "ERROR: Maximum number of bitmaps reached.");
        return nullptr;
    }
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        AppMessage(nullptr, "Bitmap error");
        return nullptr;
    }
    auto bitmap = std::make_unique<AppBitmap>();
    bitmap->name = key;
    bitmap->pixmap.load(QString::fromUtf8((ApplicationFolder + "/Data/" + key).c_str()));
    if (mask && !bitmap->pixmap.isNull())
        bitmap->pixmap.setMask(bitmap->pixmap.createHeuristicMask());
    *freeSlot = std::move(bitmap);
    return freeSlot->get();
}

AppRect AppBitmapSize(const AppBitmap* bitmap)
{
    return bitmap ? AppRect{0, 0, bitmap->pixmap.width(), bitmap->pixmap.height()} : AppRect{};
}

void AppSetLabelBitmap(kvDialog* dialog, int id, const char* name)
{
    kvWidget* label = AppGetControl(dialog, id);
    const AppBitmap* bitmap = label ? AppLoadBitmap(name, 0) : nullptr;
    if (bitmap)
        label->setBitmap(bitmap);
}

void AppSetButtonBitmap(const char* name, kvWidget* button)
{
    const AppBitmap* bitmap = button ? AppLoadBitmap(name, 1) : nullptr;
    if (bitmap)
        button->setBitmap(bitmap);
}

void FreeBitmapCache()
{
    for (auto& slot : cache)
        slot.reset();
}
