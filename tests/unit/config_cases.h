#pragma once
// The shared table of config.ini cases (tests/data/config_cases.txt): for each case the bytes
// of the file and every setting it must give. Backend-independent, so every backend's
// settings tests read the same table.
#include <map>
#include <string>
#include <vector>

#include "services/settings.h"

struct ConfigCase {
    std::string name;
    int line = 0;                                // where the case starts in the table
    bool hasFile = true;                         // false: no config.ini at all
    std::string bytes;                           // the file as saved
    std::map<std::string, std::string> expected; // every setting, as DescribeSettings writes it
};

// Reads the table; a malformed table adds a message to *errors and skips what it cannot read.
std::vector<ConfigCase> ReadConfigCases(const std::string& path, std::vector<std::string>* errors);
// Every setting as text: bools 0 or 1, integers in decimal, floats with nine significant
// digits, ClipRect as "left,top,right,bottom".
std::map<std::string, std::string> DescribeSettings(const SettingsRecord& settings);
