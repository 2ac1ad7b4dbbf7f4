// Custom drawing: a canvas program paints shapes on a Frame of the canvas's size, in frame
// coordinates (origin at the canvas's top-left corner, y downwards). The recorded Geometry is
// plain data, so programs can be tested without drawing anything.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>
#include "toolkit/geometry.h"
#include "toolkit/resources.h"
#include "toolkit/style.h"

namespace toolkit::draw {

enum class LineCap : std::uint8_t { Butt, Round, Square };

struct FillRect {
    Rect rect;
    Color color;
    Radius radius;
};
struct StrokeRect {
    Rect rect;
    Color color;
    float width = 1;
    Radius radius;
};
struct FillCircle {
    Point center;
    float radius = 0;
    Color color;
};
// A ring: a stroked circle.
struct StrokeCircle {
    Point center;
    float radius = 0;
    Color color;
    float width = 1;
};
struct Line {
    Point from;
    Point to;
    Color color;
    float width = 1;
    LineCap cap = LineCap::Butt;
};
// A convex polygon, filled.
struct FillPolygon {
    std::vector<Point> points;
    Color color;
};
struct Text {
    std::string content;
    Point position;
    float size = 16;
    Color color = black;
    FontFace font;
    Alignment align_x = Alignment::Start; // of the text's box relative to `position`
    Alignment align_y = Alignment::Start;
    float line_height = 1.3f; // times the size
};
struct Image {
    std::string path;
    Rect rect;
};

using Shape
    = std::variant<FillRect, StrokeRect, FillCircle, StrokeCircle, Line, FillPolygon, Text, Image>;

struct Geometry {
    std::vector<Shape> shapes;
};

class Frame {
public:
    explicit Frame(Size size)
        : m_size(size)
    {
    }
    Size size() const { return m_size; }
    Point center() const { return { m_size.width / 2, m_size.height / 2 }; }

    void fill_rectangle(Rect rect, Color color, Radius radius = {});
    void stroke_rectangle(Rect rect, Color color, float width, Radius radius = {});
    void fill_circle(Point center, float radius, Color color);
    void stroke_circle(Point center, float radius, Color color, float width);
    void line(Point from, Point to, Color color, float width, LineCap cap = LineCap::Butt);
    void fill_polygon(std::vector<Point> points, Color color);
    // A shaft with round caps and a filled triangular head whose tip is `to`; `head_angle`
    // is the half-angle between the shaft and each side of the head, in radians.
    void arrow(Point from, Point to, Color color, float width, float head_length,
        float head_angle = 0.5235988f);
    void text(Text text);
    void image(std::string path, Rect rect);

    const Geometry& geometry() const& { return m_geometry; }
    Geometry into_geometry() && { return std::move(m_geometry); }

private:
    Size m_size;
    Geometry m_geometry;
};

// A canvas program: the geometry for a canvas of the given size, rebuilt on every frame.
using Program = std::function<Geometry(Size bounds)>;

}
