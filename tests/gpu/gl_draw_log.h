#pragma once
// Every draw of one frame as GL sees it, for tests that check what a frame draws. libepoxy
// calls GL through pointers it exports, so the log swaps the draw and clear entry points for
// its own while it runs: each draw's programs, state, constants and vertices are read back
// from GL before it goes on as usual. The program itself is not changed and pays nothing.
#include <epoxy/gl.h>

#include <string>
#include <vector>

struct LoggedDraw {
    // Program, primitives, depth testing and blending, e.g. "scene triangles depth opaque".
    std::string kind;
    // What the draw's pixels depend on besides its vertices: programs, fixed-function state,
    // the constants and uniforms its programs read, the texture on unit 0.
    std::string inputs;
    // Each primitive's vertex data (the bytes of its vertices, in their order).
    std::vector<std::string> primitives;
};

struct GlDrawLog {
    std::vector<LoggedDraw> draws;
    bool complete = false; // the frame's end (the next frame's clear) was seen
    std::string failure;   // a draw whose inputs could not be read
};

// Names the program bound as the vertex stage of the current pipeline (GL's program name).
void NameCurrentGlProgram(const std::string& name);

// Starts the log: the draws from the next clear of a colour buffer up to the one after it
// (one whole frame from the first BeginFrame on) go into log, which must outlive the run.
void StartGlDrawLog(GlDrawLog* log);
// Puts the real entry points back; done by itself once the frame is complete.
void StopGlDrawLog();
