#include "vx/resources.h"

#include "vx/ModuleInterface.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <dlfcn.h>

#include <cstddef>

namespace vx::resources {

namespace {
using FindFunc = const char* (*)(const char*, unsigned long*, int*);  // see pk/resourcebank.h

// Renders a picture's bytes: SVG drawings at the size asked for (or their own), other formats as they are.
QPixmap render(const QByteArray& data, int size) {
  QPixmap pm;
  if (data.isEmpty()) return pm;
  QSvgRenderer svg(data);
  if (svg.isValid()) {
    QSize target = size > 0 ? QSize(size, size) : svg.defaultSize();
    if (target.isEmpty()) target = QSize(16, 16);
    QImage img(target, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter painter(&img);
    svg.render(&painter);
    painter.end();
    return QPixmap::fromImage(img);
  }
  pm.loadFromData(data);
  if (!pm.isNull() && size > 0 && (pm.width() != size || pm.height() != size))
    pm = pm.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return pm;
}
}  // namespace

void* LoadResourceLibrary(const QString& absolutePath) {
  if (!QFileInfo(absolutePath).isAbsolute() || !QFileInfo::exists(absolutePath)) return nullptr;
  return dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
}

void* LoadResourceLibraryFrom(const QString& folder, const QString& baseName) {
  for (const QString& file : {baseName + QStringLiteral(".so"), QStringLiteral("lib") + baseName + QStringLiteral(".so")})
    if (void* h = LoadResourceLibrary(folder + u'/' + file)) return h;
  return nullptr;
}

QByteArray FindResource(void* handle, const QString& name) {
  if (!handle || name.isEmpty()) return {};
  auto find = reinterpret_cast<FindFunc>(dlsym(handle, "pk_find_resource"));
  if (!find) return {};
  unsigned long size = 0;
  int kind = 0;
  const QByteArray key = name.toUtf8();
  const char* data = find(key.constData(), &size, &kind);
  return data ? QByteArray(data, qsizetype(size)) : QByteArray();
}

QIcon LoadIcon(void* handle, const QString& name, int size) {
  const QPixmap pm = render(FindResource(handle, name), size);
  return pm.isNull() ? QIcon() : QIcon(pm);
}

QPixmap LoadPicture(void* handle, const QString& name) {
  const QPixmap pm = render(FindResource(handle, name), 0);
  if (pm.isNull()) throw Exception(QStringLiteral("Resource %1 not found").arg(name));
  return pm;
}

}  // namespace vx::resources
