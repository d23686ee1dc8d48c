#pragma once
// The turning marker: a kinematic box 0.5 above the origin that turns a quarter turn a second
// about the vertical axis while the game runs. The simulation step turns it after the physics
// step and places its body there, so the next frame's physics step meets the body where this
// frame draws it.
#include "math/matrices.h"

// Rotation of the turning marker about the vertical axis, radians; 0 at start.
extern float MarkerAngle;

// The marker's angle after a frame of delta seconds: a quarter turn a second while running
// (in double precision, stored as float), none otherwise; an angle of 2 pi or more then
// becomes exactly 0, in either state.
float NextMarkerAngle(float angle, double delta, bool running);
// The marker's world matrix at MarkerAngle: the translation (0, 0.5, 0) times the rotation
// about y, as the marker is drawn and its body placed.
Matrix4 MarkerWorldMatrix();
// The marker's step of a running frame: MarkerAngle turned by dt, then the marker's body
// placed at MarkerWorldMatrix (once the scene exists).
void TurnMarker(double dt);
