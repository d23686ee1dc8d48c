#pragma once
// Changing a recorded journal for a test: another window, controller states that no
// controller on the test machine can give, and CPU samples of a known pattern. Free of X11's
// headers (X defines a macro named Status), so that it can use the journal's own event coding.
#include <cstdint>
#include <string>
#include <vector>

// One report of the controller in slot 0 (the other slots empty), at the start of a loop frame
// (counted from 1). Every button held in it, and a trigger not at rest, is taken to go down in
// that report: each report should hold only buttons that were up before it.
struct ControllerReport {
    uint64_t frame = 0;
    uint16_t buttons = 0; // the controller's button word
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
};

// The journal with the reports added and cut after lastFrame loop frames, run with another
// config.ini text made for a window of width x height pixels. Empty when the journal does not
// parse, has fewer frames, or a report's frame is not among the frames kept.
std::vector<uint8_t> EditedJournal(const std::vector<uint8_t>& journal, const std::string& config,
                                   uint32_t width, uint32_t height,
                                   const std::vector<ControllerReport>& reports,
                                   uint64_t lastFrame);

// Copies a journal with its process-time readings changed so that the CPU sampler's k-th
// measurement gives percents[k % size] exactly (every other reading kept): a session whose
// CPU graph is known. False when the journal cannot be read or written.
bool RewriteCpuSamples(const std::string& from, const std::string& to,
                       const std::vector<int>& percents);

// Copies a journal with the first clock reading of loop frame `frame` (counted from 1) stored as
// a tick reading instead: a journal that passes every check of the reader but no longer fits
// the program there. False when the journal cannot be read or written, or that frame reads no
// clock.
bool RewriteClockAsTick(const std::string& from, const std::string& to, uint64_t frame);
