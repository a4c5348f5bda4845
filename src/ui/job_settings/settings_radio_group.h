#pragma once

#include <cstdint>

class QButtonGroup;

namespace vm {

// The settings pages exchange radio groups with the job as indices: the
// group's button ids are the job's values.

// Ticks the radio of `index`; a value no radio stands for leaves every
// radio of the group unticked.
void CheckRadioIndex(QButtonGroup& group, int index);
// Writes the ticked radio's index; the job keeps its value while no radio
// is ticked.
void StoreRadioIndex(const QButtonGroup& group, std::int32_t& value);

}  // namespace vm
