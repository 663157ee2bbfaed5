// Compiled with the include path of one library of src/, this includes one
// header: it builds when that library may include the header and fails
// when the header lies in a layer above it (tests/build/CMakeLists.txt).
#include VESPHOLO_PROBE_HEADER
