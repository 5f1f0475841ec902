// Plain geometry values in window pixels.
#pragma once

#include <algorithm>

namespace kit::ui {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// Edges are half-open: right and bottom lie outside, as Contains shows, so width is right minus
// left.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Point center() const { return {(left + right) / 2, (top + bottom) / 2}; }
  Rect Intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    // Disjoint rects collapse to the all-zero rect rather than one with inverted edges.
    return r.empty() ? Rect{} : r;
  }
  Rect Union(const Rect& o) const {
    // Empty rects are skipped, so a zero rect never stretches the union toward the origin.
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
  // Each field of `by` is an inset from that edge, and max keeps the result from inverting.
  // Example: {0,0,10,10} deflated by {4,0,8,0} gives {4,0,4,10}.
  Rect Deflate(const Rect& by) const {
    return {left + by.left, top + by.top, std::max(left + by.left, right - by.right),
            std::max(top + by.top, bottom - by.bottom)};
  }
  Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  bool operator==(const Rect&) const = default;
};

}  // namespace kit::ui
