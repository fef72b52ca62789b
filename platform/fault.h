// Inside the platform layer: the test builds' fault injection. With
// QLX_FAULT_INJECTION compiled in, every file operation of a run is counted
// (open, create, read, write, seek, truncate, close, directory creation,
// directory search), and the one numbered QLX_FAULT_AT (from 1) fails with
// the DOS error QLX_FAULT_ERROR (default 5). QLX_FAULT_TRACE names a file
// that receives, at exit, one line "N operation path" per operation. A
// release build has none of this.
#pragma once

#include <string_view>

namespace dos::fault {

#ifdef QLX_FAULT_INJECTION
inline constexpr bool kEnabled = true;
// 0 to go on, or the DOS error the operation must fail with.
int Check(std::string_view operation, std::string_view path);
#else
// Whether operations are counted: a path made only for Check need not be
// made without.
inline constexpr bool kEnabled = false;
inline int Check(std::string_view, std::string_view) { return 0; }
#endif

}  // namespace dos::fault
