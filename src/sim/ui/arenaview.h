#pragma once

#include "sim/arena.h"
#include "sim/simulation.h"

#include <QPixmap>
#include <QPolygonF>
#include <QWidget>

#include <functional>

namespace talvex::sim {

// Draws the arena, the robot's path and the robot itself with its LEDs,
// switches and floor sensors. The arena's own drawing is kept in a picture
// that is made again only when the arena or the view's size changes, so a
// frame costs the picture, the path and the robot. The robot can be dragged
// to a new start pose: by its body to move it, by its nose to turn it.
class ArenaView : public QWidget {
    Q_OBJECT
  public:
    explicit ArenaView(QWidget* parent = nullptr);

    void SetArena(const Arena& arena);
    // The simulation whose robot is drawn; nullptr draws the start pose only.
    void SetSimulation(const Simulation* simulation) { m_simulation = simulation; }
    // Takes in the simulation's recorded path as it stands now; ShowChanges
    // puts it on screen.
    void TrackPath();
    void ClearPath();
    // Repaints what a step of the run changed: the robot where it was drawn
    // and where it is now, and the path taken since, not the whole arena.
    void ShowChanges();
    // Paints over the arena, under the path and the robot, with the painter
    // in arena millimetres (y up): a task's regions.
    void SetOverlay(std::function<void(QPainter&)> overlay);
    // Whether dragging may move the start pose.
    void SetDragEnabled(bool enabled) { m_dragEnabled = enabled; }

    QSize sizeHint() const override { return {640, 480}; }

  signals:
    void StartPoseDragged(talvex::sim::Pose pose);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    enum class Drag { kNone, kMove, kTurn };

    QPointF ToView(Vec2 p) const;
    Vec2 ToArena(QPointF p) const;
    void UpdateTransform();
    void PaintBackground();
    // What PaintRobot may touch, in view pixels, antialiasing included.
    QRectF RobotRect(const Pose& pose) const;
    RobotBody ShownBody(const Pose& pose) const;
    Pose ShownPose() const;
    // All that the robot's picture shows: where it stands, its switches and
    // its LEDs.
    struct RobotLook {
        Pose pose;
        int switches = 0;
        int led = 7;
        friend bool operator==(const RobotLook& a, const RobotLook& b)
        {
            return a.pose.x == b.pose.x && a.pose.y == b.pose.y && a.pose.headingDeg == b.pose.headingDeg &&
                   a.switches == b.switches && a.led == b.led;
        }
    };
    RobotLook ShownLook() const;
    void PaintRobot(QPainter& painter, const RobotLook& look) const;

    Arena m_arena;
    std::function<void(QPainter&)> m_overlay;
    const Simulation* m_simulation = nullptr;
    QPixmap m_background;
    QPolygonF m_path; // in arena millimetres
    int m_pathGeneration = 0;
    // What TrackPath added since the last ShowChanges, in view pixels, and
    // whether a change of the path (cleared, cut back, its oldest points
    // dropped) needs the whole view repainted.
    QRectF m_newPathRect;
    bool m_pathRedrawn = false;
    // Where the robot was last painted.
    QRectF m_paintedRobot;
    // The look the last ShowChanges showed.
    RobotLook m_shownLook;
    bool m_lookShown = false;
    double m_scale = 1;
    QPointF m_origin; // view position of the arena's (0, 0)
    bool m_dragEnabled = true;
    Drag m_drag = Drag::kNone;
    Pose m_dragPose;
};

} // namespace talvex::sim
