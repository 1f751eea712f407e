#pragma once
// Pictures by name from the resource libraries (the image library picbank and the icon library
// glyphbank, whose handles the registry keeps in HImgDLL and HIcoDLL).
//
// A resource library answers names through the entry point described in pk/resourcebank.h
// (pk_find_resource); pictures are SVG drawings rendered at the size asked for.
#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace vx::resources {

// Loads a resource library by absolute path; nullptr when it is missing or cannot be loaded.
void* LoadResourceLibrary(const QString& absolutePath);
// Loads <folder>/<baseName>.so (or lib<baseName>.so); nullptr when neither is there.
void* LoadResourceLibraryFrom(const QString& folder, const QString& baseName);

// The raw bytes of a resource; empty when the handle is null or the name is unknown.
QByteArray FindResource(void* handle, const QString& name);
// An icon of the given size; an empty icon when the resource is missing.
QIcon LoadIcon(void* handle, const QString& name, int size = 0);
// A bitmap or PNG picture; a missing one raises vx::Exception "Resource <name> not found".
QPixmap LoadPicture(void* handle, const QString& name);

}  // namespace vx::resources
