/*
 * Defines the shell's process-wide values and the shared mouse-motion record.
 */
#include "services/app_state.h"
#include "services/mouse_motion.h"

WindowHandle MainWindow = nullptr;
Status LastStatus = StatusOk;
int32_t GameState = GameStarting;
MouseMotionRecord MouseMotion;

namespace {
// For example, Total 12 after Previous 5 gives Delta 7, and Previous becomes 12.
void RollOverAxis(MotionAxis& axis) {
    axis.Delta = axis.Total - axis.Previous;
    axis.Previous = axis.Total;
}
} // namespace

void RollOverMouseMotion() {
    RollOverAxis(MouseMotion.X);
    RollOverAxis(MouseMotion.Y);
    RollOverAxis(MouseMotion.Wheel);
}
