#pragma once
// Journals changed on purpose, for sessions whose platform readings a test wants to know;
// free of X11's headers, which define a macro named Status.
#include <string>
#include <vector>

// Copies a journal with its process-time readings changed so that the CPU sampler's k-th
// measurement gives percents[k % size] exactly (every other reading kept): a session whose
// CPU graph is known. False when the journal cannot be read or written.
bool RewriteCpuSamples(const std::string& from, const std::string& to,
                       const std::vector<int>& percents);
