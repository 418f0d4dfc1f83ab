// Waiting for the processes of one program to be gone: taskkill /F returns before Windows has
// torn a process down, and until then its executable and the files it had open stay in use.
#pragma once

#include <cstdint>
#include <string_view>

// Waits until no process other than this one runs from a file named image_name (compared
// without regard to case, as taskkill /IM does), or until timeout_ms have passed. When every
// such process can be opened, their handles are waited for (a handle is signalled only once its
// process is torn down, and then the process counts as gone even while it is still listed);
// otherwise the list is looked at again about every 100 ms. True when none is left.
bool wait_until_no_process_named(std::wstring_view image_name, uint32_t timeout_ms);
