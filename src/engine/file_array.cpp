#include "engine/file_array.h"

namespace vm {

template class CSortedPathArray<ENTRY>;

}  // namespace vm
