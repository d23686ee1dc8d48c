#pragma once
// A message-box service for tests: every box is recorded instead of shown.
#include <string>
#include <vector>

struct RecordedBox {
    std::wstring caption;
    std::wstring text;
};

// The boxes shown since the last ClearRecordedBoxes, in order.
const std::vector<RecordedBox>& RecordedBoxes();
void ClearRecordedBoxes();
