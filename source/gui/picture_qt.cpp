// The picture image: one process-wide image that a page picture is taken
// from. AppLoadImage fills it from a file; AppTakeScaledImage hands out a
// scaled copy and discards it.
#include "gui/app.h"

#include <QImage>

#include <memory>

struct AppImage {
    QImage image;
};

void AppImageDeleter::operator()(AppImage* image) const
{
    delete image;
}

namespace {

std::unique_ptr<QImage> PictureImage;

} // namespace

int AppLoadImage(const std::string& path)
{
    PictureImage = std::make_unique<QImage>(500, 450, QImage::Format_RGB32);
    PictureImage->fill(Qt::white);
    QImage loaded;
    if (!loaded.load(QString::fromUtf8(path.c_str())))
        return 0;
    *PictureImage = loaded.convertToFormat(QImage::Format_RGB32);
    return 1;
}

AppImagePtr AppTakeScaledImage(int width, int height)
{
    if (!PictureImage) {
        AppMessage(nullptr, "Painter image source not defined");
        return nullptr;
    }
    std::unique_ptr<QImage> picture = std::move(PictureImage);
    if (width <= 0 || height <= 0)
        return nullptr;
    AppImagePtr scaled(new AppImage);
    scaled->image = picture->scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return scaled;
}

AppRect AppImageSize(const AppImage* image)
{
    if (image == nullptr)
        return AppRect{};
    return AppRect{0, 0, image->image.width(), image->image.height()};
}
