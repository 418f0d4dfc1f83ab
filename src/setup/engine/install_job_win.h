// The install job's effects on this Windows system.
#pragma once

#include "setup/engine/install_job.h"

// Tools through run_hidden, Sleep, wait_until_no_process_named, create_folder_tree, the
// embedded payload through unpack_payload, every progress report handed to report as it comes,
// full paths through GetFullPathNameW and the I/O error text of ERROR_FILENAME_EXCED_RANGE.
InstallEffects system_install_effects(ProgressSink report);
