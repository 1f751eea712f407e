#pragma once
// Building blocks of the picture libraries: simple flat drawings in SVG, made once at load time.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

namespace pk::pictures {

struct Entry {
  const char* name;
  int kind;  // 1 icon, 2 bitmap, 3 PNG picture
  std::string svg;
};

// A rounded tile in `color` with white strokes `body` on a 32 x 32 grid.
inline std::string tile(const char* color, const std::string& body) {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\" width=\"32\" height=\"32\">"
                     "<rect x=\"1\" y=\"1\" width=\"30\" height=\"30\" rx=\"6\" fill=\"") +
         color +
         "\"/><g fill=\"none\" stroke=\"#fff\" stroke-width=\"2.5\" stroke-linecap=\"round\" "
         "stroke-linejoin=\"round\">" +
         body + "</g></svg>";
}

// A horizontal band with a vertical gradient, stretched to whatever size the window gives it.
inline std::string band(const char* top, const char* bottom) {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 32\" width=\"64\" height=\"32\" "
                     "preserveAspectRatio=\"none\"><defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                     "<stop offset=\"0\" stop-color=\"") +
         top + "\"/><stop offset=\"1\" stop-color=\"" + bottom +
         "\"/></linearGradient></defs><rect width=\"64\" height=\"32\" fill=\"url(#g)\"/></svg>";
}

// Shapes (white strokes on the tile).
inline const char* kWindow = "<rect x=\"7\" y=\"8\" width=\"18\" height=\"16\" rx=\"1\"/><path d=\"M7 12h18\"/>";
inline const char* kExit = "<path d=\"M14 8H9v16h5\"/><path d=\"M13 16h11M20 11l5 5-5 5\"/>";
inline const char* kCheck = "<path d=\"M8 17l5 5 11-12\"/>";
inline const char* kCross = "<path d=\"M10 10l12 12M22 10L10 22\"/>";
inline const char* kPlus = "<path d=\"M16 8v16M8 16h16\"/>";
inline const char* kPencil = "<path d=\"M9 23l2-6 10-10 4 4-10 10z\"/><path d=\"M19 9l4 4\"/>";
inline const char* kTrash = "<path d=\"M9 11h14M13 11V8h6v3M11 11l1 13h8l1-13\"/>";
inline const char* kPrinter =
    "<path d=\"M11 12V7h10v5\"/><rect x=\"7\" y=\"12\" width=\"18\" height=\"8\" rx=\"1\"/><path d=\"M11 18h10v7H11z\"/>";
inline const char* kSearch = "<circle cx=\"14\" cy=\"14\" r=\"6\"/><path d=\"M18.5 18.5L24 24\"/>";
inline const char* kBack = "<path d=\"M24 16H9M15 10l-6 6 6 6\"/>";
inline const char* kForward = "<path d=\"M8 16h15M17 10l6 6-6 6\"/>";
inline const char* kPerson = "<circle cx=\"16\" cy=\"12\" r=\"4\"/><path d=\"M8 25c1-5 4-7 8-7s7 2 8 7\"/>";
inline const char* kWrench = "<path d=\"M20 7a5 5 0 0 0-5 7L8 21l3 3 7-7a5 5 0 0 0 7-5l-3 3-3-1-1-3z\"/>";
inline const char* kChart = "<path d=\"M8 24h17M11 24v-7M16 24V10M21 24v-10\"/>";
inline const char* kCoin = "<circle cx=\"16\" cy=\"16\" r=\"8\"/><path d=\"M18.5 12.5h-3.5a2 2 0 0 0 0 4h2a2 2 0 0 1 0 4H13M16 10.5v1.5M16 20.5V22\"/>";
inline const char* kBox = "<path d=\"M8 12l8-4 8 4v9l-8 4-8-4z\"/><path d=\"M8 12l8 4 8-4M16 16v9\"/>";
inline const char* kTag = "<path d=\"M8 8h8l9 9-8 8-9-9z\"/><circle cx=\"12\" cy=\"12\" r=\"1\"/>";
inline const char* kPen = "<path d=\"M8 24c3-1 4-3 6-6l8-8-2-2-8 8c-3 2-5 3-6 6z\"/><path d=\"M17 24h7\"/>";
inline const char* kHome = "<path d=\"M7 16l9-8 9 8M10 14v10h12V14\"/>";
inline const char* kClock = "<circle cx=\"16\" cy=\"16\" r=\"8\"/><path d=\"M16 11v5l3 3\"/>";
inline const char* kReturn = "<path d=\"M11 12h9a5 5 0 0 1 0 10h-6M14 8l-4 4 4 4\"/>";
inline const char* kFlag = "<path d=\"M10 25V7M10 8h12l-3 4 3 4H10\"/>";
inline const char* kDocument =
    "<path d=\"M10 7h9l4 4v14H10z\"/><path d=\"M13 15h7M13 19h7M13 23h4\"/>";

// Looks `name` up without regard to ASCII case.
inline const Entry* findEntry(const std::vector<Entry>& table, const char* name) {
  if (!name) return nullptr;
  for (const auto& e : table)
    if (::strcasecmp(e.name, name) == 0) return &e;
  return nullptr;
}

// The body of the pk_find_resource each picture library exports: the drawing's text, its size
// and kind, or null for an unknown name.
inline const char* findResource(const std::vector<Entry>& table, const char* name, unsigned long* size, int* kind) {
  const Entry* e = findEntry(table, name);
  if (!e) return nullptr;
  if (size) *size = e->svg.size();
  if (kind) *kind = e->kind;
  return e->svg.c_str();
}

}  // namespace pk::pictures
