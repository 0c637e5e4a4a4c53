/*
 * A Qt widget that draws the arena, the robot's path, the robot and an optional overlay, and lets
 * the user drag the start pose. The floor, marks, obstacles and walls are painted once into a
 * pixmap whenever the arena or the size changes, and paintEvent copies that pixmap before drawing
 * the rest. TrackPath copies new path points from the simulation and gathers the rectangles they
 * cover; ShowChanges then repaints only those and the old and new robot rectangles, or the whole
 * view. While a drag lasts, m_dragPose is shown in place of the simulation's pose, and it is sent
 * out on release.
 */
#include "sim/ui/arenaview.h"

#include "sim/simconstants.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace talvex::sim {

namespace {

// Space in pixels kept free around the arena on every side.
constexpr int kMarginPx = 8;
// The newest points of the path drawn, so that a frame's cost stays bounded.
constexpr int kMaxPathPoints = 50000;
const QColor kWallColor(110, 80, 50);
const QColor kObstacleColor(140, 110, 80);
const QColor kPathColor(30, 100, 220, 160);
const QColor kBodyColor(250, 210, 60);

QColor Grey(int level)
{
    return QColor(level, level, level);
}

} // namespace

ArenaView::ArenaView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ArenaView"));
    setMinimumSize(320, 240);
    setFocusPolicy(Qt::StrongFocus);
    // The arena's picture covers the whole view, so nothing behind it needs
    // painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ArenaView::SetArena(const Arena& arena)
{
    m_arena = arena;
    // The path of the earlier arena no longer fits the new one.
    m_path.clear();
    UpdateTransform();
    update();
}

void ArenaView::UpdateTransform()
{
    const double w = std::max(1, width() - 2 * kMarginPx);
    const double h = std::max(1, height() - 2 * kMarginPx);
    // Pixels per millimetre that fit both sides; a 416x316 view leaves 400x300, and a 2000x1000 mm
    // arena gets min(0.2, 0.3) = 0.2.
    m_scale = std::min(w / m_arena.width, h / m_arena.height);
    const double left = (width() - m_arena.width * m_scale) / 2;
    const double top = (height() - m_arena.height * m_scale) / 2;
    // The origin is the view point of the arena's (0, 0) at its bottom left, because arena y grows
    // upward and view y downward; with the numbers above, left is 8 and the origin's y is 58 + 200
    // = 258.
    m_origin = QPointF(left, top + m_arena.height * m_scale);
    // The background is drawn with this transform, so it is painted again after each change.
    PaintBackground();
}

QPointF ArenaView::ToView(Vec2 p) const
{
    return {m_origin.x() + p.x * m_scale, m_origin.y() - p.y * m_scale};
}

Vec2 ArenaView::ToArena(QPointF p) const
{
    // The inverse of ToView, used to place mouse positions in the arena.
    return {(p.x() - m_origin.x()) / m_scale, (m_origin.y() - p.y()) / m_scale};
}

void ArenaView::PaintBackground()
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels so that it stays sharp on high-density screens.
    m_background = QPixmap(size() * ratio);
    m_background.setDevicePixelRatio(ratio);
    // The margins around the arena take the window colour, since the view is opaque.
    m_background.fill(palette().color(QPalette::Window));
    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing);
    // The view's top-left corner is the arena's (0, height).
    painter.fillRect(QRectF(ToView({0, m_arena.height}), ToView({m_arena.width, 0})), Grey(m_arena.floorGrey));
    for (const FloorMark& mark : m_arena.marks) {
        switch (mark.shape) {
        case FloorMark::Shape::kLine: {
            QPolygonF line;
            for (const Vec2& p : mark.points)
                line << ToView(p);
            // The line width is given in millimetres and scaled to pixels.
            painter.setPen(QPen(Grey(mark.grey), mark.width * m_scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(line);
            break;
        }
        case FloorMark::Shape::kRect:
            // points[0] is read as the lower-left corner and points[1] as the upper-right.
            painter.fillRect(
                QRectF(ToView({mark.points[0].x, mark.points[1].y}), ToView({mark.points[1].x, mark.points[0].y})),
                Grey(mark.grey));
            break;
        case FloorMark::Shape::kDisc:
            painter.setPen(Qt::NoPen);
            painter.setBrush(Grey(mark.grey));
            painter.drawEllipse(ToView(mark.points[0]), mark.radius * m_scale, mark.radius * m_scale);
            break;
        }
    }
    painter.setBrush(kObstacleColor);
    painter.setPen(QPen(kWallColor, 1));
    for (const Obstacle& box : m_arena.obstacles)
        painter.drawRect(QRectF(ToView({box.min.x, box.max.y}), ToView({box.max.x, box.min.y})));
    for (const Wall& wall : m_arena.walls) {
        // Walls get at least one pixel, so thin ones stay visible at small scales.
        painter.setPen(QPen(kWallColor, std::max(1.0, wall.thickness * m_scale), Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(ToView(wall.a), ToView(wall.b));
    }
}

void ArenaView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateTransform();
}

Pose ArenaView::ShownPose() const
{
    // During a drag the dragged pose is shown; without a simulation, the arena's start pose.
    if (m_drag != Drag::kNone)
        return m_dragPose;
    return m_simulation ? m_simulation->Body().GetPose() : m_arena.start;
}

void ArenaView::TrackPath()
{
    if (!m_simulation)
        return;
    // A copy of the simulation's path: points the simulation dropped, or a
    // moment in the past shown, take the copy back to that many points.
    const size_t size = m_simulation->PathSize();
    // A new generation means a new path, so the whole copy is dropped and the view is repainted in
    // full.
    if (m_pathGeneration != m_simulation->PathGeneration()) {
        m_path.clear();
        m_pathGeneration = m_simulation->PathGeneration();
        m_pathRedrawn = true;
    }
    if (static_cast<size_t>(m_path.size()) > size) {
        m_path.resize(static_cast<qsizetype>(size));
        m_pathRedrawn = true;
    }
    const Vec2* points = m_simulation->PathPoints();
    const qsizetype had = m_path.size();
    // The last point already copied, so the first new segment joins the drawn path.
    const qsizetype from = std::max<qsizetype>(0, had - 1);
    m_path.reserve(static_cast<qsizetype>(size));
    for (size_t i = static_cast<size_t>(m_path.size()); i < size; ++i)
        m_path << QPointF(points[i].x, points[i].y);
    // Past kMaxPathPoints each new point shifts the window of points paintEvent draws, so the
    // whole path has to be redrawn.
    if (m_path.size() > kMaxPathPoints && static_cast<size_t>(from + 1) < size)
        m_pathRedrawn = true; // the oldest points drawn move on
    // A full repaint is coming anyway, or no point was added.
    if (m_pathRedrawn || m_path.size() == had)
        return;
    // The new segments, from the last point drawn, with the pen's width and
    // its antialiased edge around them.
    for (qsizetype i = from; i < m_path.size(); ++i) {
        const QPointF at = ToView({m_path[i].x(), m_path[i].y()});
        // Three pixels on each side of each point cover the two-pixel pen and its antialiasing.
        m_newPathRect |= QRectF(at - QPointF(3, 3), QSizeF(6, 6));
    }
}

void ArenaView::ShowChanges()
{
    // A robot that looks as it did when last shown is not painted again: a
    // program that computes or waits leaves it where it stands. Whatever
    // else changes its look (a drag, a new arena, a resize) repaints all.
    const RobotLook look = ShownLook();
    // Before the first call m_lookShown is false, so the robot always counts as changed then.
    const bool robotChanged = !m_lookShown || !(look == m_shownLook);
    m_shownLook = look;
    m_lookShown = true;
    if (m_pathRedrawn) {
        update();
    } else {
        QRectF changed = m_newPathRect;
        if (robotChanged)
            changed |= m_paintedRobot | RobotRect(look.pose);
        // Nothing changed, so no repaint is asked for.
        if (!changed.isEmpty())
            update(changed.toAlignedRect());
    }
    m_newPathRect = QRectF();
    m_pathRedrawn = false;
}

ArenaView::RobotLook ArenaView::ShownLook() const
{
    RobotLook look;
    look.pose = ShownPose();
    // Switches and LED keep their defaults while dragging or without a simulation.
    if (m_simulation && m_drag == Drag::kNone) {
        look.switches = m_simulation->Body().Switches();
        look.led = m_simulation->GetOutputs().led;
    }
    return look;
}

void ArenaView::ClearPath()
{
    m_path.clear();
    // Taking the current generation keeps the next TrackPath from treating this path as new.
    m_pathGeneration = m_simulation ? m_simulation->PathGeneration() : 0;
    m_newPathRect = QRectF();
    m_pathRedrawn = false;
    update();
}

RobotBody ArenaView::ShownBody(const Pose& pose) const
{
    // The simulation's body gives the real sensor and switch places; otherwise a body reset at the
    // pose stands in for it.
    if (m_simulation && m_drag == Drag::kNone)
        return m_simulation->Body();
    RobotBody body;
    body.Reset(pose);
    return body;
}

QRectF ArenaView::RobotRect(const Pose& pose) const
{
    const RobotBody body = ShownBody(pose);
    // The body and the LEDs inside it, the sensors and switches on and
    // beyond its edge, each grown by its pen and antialiased edge.
    const QPointF centre = ToView({pose.x, pose.y});
    // At least a three-pixel body, plus three pixels for the pen and antialiasing.
    const double r = std::max(kBodyRadiusMm * m_scale, 3.0) + 3;
    QRectF rect(centre - QPointF(r, r), centre + QPointF(r, r));
    for (int i = 0; i < kFloorSensorCount; ++i)
        rect |= QRectF(ToView(body.FloorSensorPoint(i)) - QPointF(5, 5), QSizeF(10, 10));
    for (int i = 0; i < kSwitchCount; ++i)
        rect |= QRectF(ToView(body.SwitchPoint(i)) - QPointF(6, 6), QSizeF(12, 12));
    // This radius and the LED positions below must match those PaintRobot uses, or lit LEDs leave
    // traces behind.
    const double led = std::max(3.0, kBodyRadiusMm * 0.12 * m_scale) + 3;
    for (int i = 0; i < 3; ++i) {
        // The LEDs sit 0.45 of the radius behind the centre, with i = 0, 1, 2 giving side offsets
        // of +0.35, 0 and -0.35 of the radius.
        const QPointF at = ToView(RobotToArena(pose, -kBodyRadiusMm * 0.45, (1 - i) * kBodyRadiusMm * 0.35));
        rect |= QRectF(at - QPointF(led, led), at + QPointF(led, led));
    }
    return rect;
}

void ArenaView::PaintRobot(QPainter& painter, const RobotLook& look) const
{
    const Pose& pose = look.pose;
    const RobotBody body = ShownBody(pose);
    const int switches = look.switches;
    const int led = look.led;
    const QPointF centre = ToView({pose.x, pose.y});
    const double r = kBodyRadiusMm * m_scale;
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(kBodyColor);
    painter.drawEllipse(centre, r, r);
    // The nose: where the robot heads.
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(centre, ToView(RobotToArena(pose, kBodyRadiusMm, 0)));
    // Floor sensors.
    painter.setPen(QPen(Qt::darkGray, 1));
    for (int i = 0; i < kFloorSensorCount; ++i) {
        painter.setBrush(QColor(40, 160, 40));
        painter.drawRect(QRectF(ToView(body.FloorSensorPoint(i)) - QPointF(2.5, 2.5), QSizeF(5, 5)));
    }
    // Bump switches on the front edge.
    for (int i = 0; i < kSwitchCount; ++i) {
        // A set bit shows the switch in red as pressed.
        painter.setBrush((switches >> i) & 1 ? QColor(230, 30, 30) : QColor(90, 90, 90));
        painter.drawEllipse(ToView(body.SwitchPoint(i)), 3, 3);
    }
    // The three LEDs across the back: a 0 bit is lit.
    for (int i = 0; i < 3; ++i) {
        const Vec2 at = RobotToArena(pose, -kBodyRadiusMm * 0.45, (1 - i) * kBodyRadiusMm * 0.35);
        const bool lit = ((led >> i) & 1) == 0;
        painter.setBrush(lit ? QColor(255, 40, 40) : QColor(90, 20, 20));
        painter.setPen(QPen(lit ? QColor(255, 200, 200) : Qt::black, 1));
        const double radius = std::max(3.0, kBodyRadiusMm * 0.12 * m_scale);
        painter.drawEllipse(ToView(at), radius, radius);
    }
}

void ArenaView::SetOverlay(std::function<void(QPainter&)> overlay)
{
    m_overlay = std::move(overlay);
    update();
}

void ArenaView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_overlay) {
        painter.save();
        // The overlay draws in arena millimetres with y pointing up.
        painter.translate(m_origin);
        painter.scale(m_scale, -m_scale);
        m_overlay(painter);
        painter.restore();
    }
    if (m_path.size() > 1) {
        painter.save();
        painter.translate(m_origin);
        painter.scale(m_scale, -m_scale);
        QPen pen(kPathColor, 2);
        // A cosmetic pen stays two pixels wide whatever the scale.
        pen.setCosmetic(true);
        painter.setPen(pen);
        // With 60000 points, drawing starts at index 10000 and covers the newest 50000.
        const qsizetype from = std::max<qsizetype>(0, m_path.size() - kMaxPathPoints);
        painter.drawPolyline(m_path.constData() + from, static_cast<int>(m_path.size() - from));
        painter.restore();
    }
    const RobotLook look = ShownLook();
    PaintRobot(painter, look);
    // Stored so that ShowChanges can clear this area when the robot moves.
    m_paintedRobot = RobotRect(look.pose);
}

void ArenaView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (!m_dragEnabled || event->button() != Qt::LeftButton)
        return;
    const Pose pose = ShownPose();
    const Vec2 at = ToArena(event->position());
    const Vec2 nose = RobotToArena(pose, kBodyRadiusMm, 0);
    // The grip around the nose is at least six screen pixels; the nose is tested first, so a press
    // near it turns even inside the body.
    const double grip = std::max(kBodyRadiusMm * 0.4, 6 / m_scale);
    if (std::hypot(at.x - nose.x, at.y - nose.y) < grip)
        m_drag = Drag::kTurn;
    else if (std::hypot(at.x - pose.x, at.y - pose.y) < kBodyRadiusMm)
        m_drag = Drag::kMove;
    m_dragPose = pose;
}

void ArenaView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::kNone)
        return;
    const Vec2 at = ToArena(event->position());
    if (m_drag == Drag::kMove) {
        // A move that would put the body into a wall is ignored, so the robot stays at its last
        // allowed place.
        if (!DiscHitsWall(m_arena, at, kBodyRadiusMm)) {
            m_dragPose.x = at.x;
            m_dragPose.y = at.y;
        }
    } else {
        // The heading points from the robot's centre to the cursor, rounded to whole degrees.
        m_dragPose.headingDeg =
            NormalizeHeading(std::round(RadToDeg(std::atan2(at.y - m_dragPose.y, at.x - m_dragPose.x))));
    }
    update();
}

void ArenaView::mouseReleaseEvent(QMouseEvent*)
{
    if (m_drag == Drag::kNone)
        return;
    m_drag = Drag::kNone;
    // The new pose is sent out only on release, not during the drag.
    emit StartPoseDragged(m_dragPose);
}

} // namespace talvex::sim
