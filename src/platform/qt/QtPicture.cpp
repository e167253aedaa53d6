#include "platform/qt/QtPicture.h"

#include <QFile>

#include "platform/RegularFileTarget.h"

namespace quelvar::platform {

std::unique_ptr<QtPicture> QtPicture::Load(const std::string& path) {
  // A FIFO named as the picture would stop the window in the read.
  if (IsNotRegularFile(path)) return nullptr;
  QImage image;
  if (!image.load(QFile::decodeName(QByteArray::fromStdString(path)))) return nullptr;
  return std::make_unique<QtPicture>(std::move(image));
}

}  // namespace quelvar::platform
