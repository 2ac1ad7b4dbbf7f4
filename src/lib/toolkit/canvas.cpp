/*
 * Turns drawing calls into shape values appended to the frame's geometry in call order, painting
 * nothing itself. Each method adds one shape, except the arrow, which goes through the line and
 * polygon methods and so leaves two. Strings and point lists are moved into the shape, not copied
 * again.
 */
#include "toolkit/canvas.h"

#include <cmath>

namespace toolkit::draw {

void Frame::fill_rectangle(Rect rect, Color color, Radius radius)
{
    m_geometry.shapes.push_back(FillRect { rect, color, radius });
}

void Frame::stroke_rectangle(Rect rect, Color color, float width, Radius radius)
{
    m_geometry.shapes.push_back(StrokeRect { rect, color, width, radius });
}

void Frame::fill_circle(Point center, float radius, Color color)
{
    m_geometry.shapes.push_back(FillCircle { center, radius, color });
}

void Frame::stroke_circle(Point center, float radius, Color color, float width)
{
    m_geometry.shapes.push_back(StrokeCircle { center, radius, color, width });
}

void Frame::line(Point from, Point to, Color color, float width, LineCap cap)
{
    m_geometry.shapes.push_back(Line { from, to, color, width, cap });
}

void Frame::fill_polygon(std::vector<Point> points, Color color)
{
    m_geometry.shapes.push_back(FillPolygon { std::move(points), color });
}

void Frame::arrow(
    Point from, Point to, Color color, float width, float head_length, float head_angle)
{
    line(from, to, color, width, LineCap::Round);
    float angle = std::atan2(to.y - from.y, to.x - from.x);
    // Steps back from the tip by head_length, turned by head_angle to either side of the shaft.
    // From (0,0) to (10,0) with length 4 and the default angle, the corners are about (6.54, 2)
    // and (6.54, -2).
    Point left { to.x - head_length * std::cos(angle - head_angle),
        to.y - head_length * std::sin(angle - head_angle) };
    Point right { to.x - head_length * std::cos(angle + head_angle),
        to.y - head_length * std::sin(angle + head_angle) };
    fill_polygon({ to, left, right }, color);
}

void Frame::text(Text text)
{
    m_geometry.shapes.push_back(std::move(text));
}

void Frame::image(std::string path, Rect rect)
{
    m_geometry.shapes.push_back(Image { std::move(path), rect });
}

}
