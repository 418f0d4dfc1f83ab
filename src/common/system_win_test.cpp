#include "common/system_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/console_tools_win.h"
#include "common/win_text_win.h"

namespace {

namespace fs = std::filesystem;

TEST(SystemWin, ErrorBoxesAreTurnedOffOnTopOfTheCurrentMode) {
  const UINT old = GetErrorMode();
  for (const UINT before : {0u, unsigned{SEM_NOGPFAULTERRORBOX}, unsigned{SEM_FAILCRITICALERRORS}}) {
    SetErrorMode(before);
    fail_without_system_error_boxes();
    EXPECT_EQ(GetErrorMode(), before | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX) << before;
  }
  SetErrorMode(old);
}

// What a DLL named without a path resolves to in a process that started as the two programs do,
// and in one that did not. Wine cannot show a Windows component loading a DLL by bare name on a
// program's behalf, so the probe does the same load itself: from a folder holding a DLL under a
// system DLL's name (the planted shcore.dll, as an earlier download could have left it beside
// setup.exe) and one that exists nowhere else.
TEST(SystemWin, AfterTheProgramsStartDllsNamedWithoutAPathComeFromTheSystemFolderOnly) {
  const fs::path fixtures = fs::path(to_wide(ZORDELO_FIXTURE_DIR));
  const fs::path dir = fs::path(temp_folder()) / L"zordelo-dll-search";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fixtures / L"dll_search_probe.exe", dir / L"dll_search_probe.exe");
  fs::copy_file(fixtures / L"planted_dll" / L"shcore.dll", dir / L"shcore.dll");
  fs::copy_file(fixtures / L"planted_dll" / L"shcore.dll", dir / L"zordelo-probe.dll");
  const std::string probe = from_wide((dir / L"dll_search_probe.exe").wstring());
  const std::string here = from_wide(dir.wstring());
  const auto lines = [](const std::optional<ToolResult>& r) {
    std::string out = r ? r->out : "(not started)";
    std::erase(out, '\r');
    return out;
  };

  // Without it, the program's own folder comes first, and that is what a planted DLL rides on.
  EXPECT_EQ(lines(run_hidden(probe, {"shcore.dll", "zordelo-probe.dll"})),
            "shcore.dll " + here + "\\shcore.dll\nzordelo-probe.dll " + here + "\\zordelo-probe.dll\n");
  // With it, the system folder only: the system's shcore.dll, and nothing for a name it lacks
  // (ERROR_MOD_NOT_FOUND).
  EXPECT_EQ(lines(run_hidden(probe, {"prepared", "shcore.dll", "zordelo-probe.dll"})),
            "shcore.dll " + from_wide(system_folder()) + "\\shcore.dll\nzordelo-probe.dll error 126\n");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The WebView2 runtime is loaded by its full path with its own folder in the flags, as the probe
// does with "own-folder:": after the programs' start its imports are still found in its folder,
// which the plain load no longer searches.
TEST(SystemWin, AfterTheProgramsStartADllLoadedWithItsOwnFolderStillFindsItsCompanion) {
  const fs::path fixtures = fs::path(to_wide(ZORDELO_FIXTURE_DIR));
  const fs::path dir = fs::path(temp_folder()) / L"zordelo-dll-companion";
  fs::remove_all(dir);
  fs::create_directories(dir / L"runtime");
  fs::copy_file(fixtures / L"dll_search_probe.exe", dir / L"dll_search_probe.exe");
  for (const wchar_t* name : {L"zordelo-companion-user.dll", L"zordelo-companion.dll"})
    fs::copy_file(fixtures / L"companion_dll" / name, dir / L"runtime" / name);
  const std::string probe = from_wide((dir / L"dll_search_probe.exe").wstring());
  const std::string dll = from_wide((dir / L"runtime" / L"zordelo-companion-user.dll").wstring());
  const auto out = [&](const std::string& arg) {
    const auto r = run_hidden(probe, {"prepared", arg});
    std::string text = r ? r->out : "(not started)";
    std::erase(text, '\r');
    return text;
  };
  EXPECT_EQ(out("own-folder:" + dll), "own-folder:" + dll + " " + dll + "\n");
  EXPECT_EQ(out(dll), dll + " error 126\n");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(SystemWin, AnAbnormalEndIsReportedOnStandardErrorNotInABox) {
  // GoogleTest has set standard error for its own run; the C runtime's default for a windowed
  // program is a box.
  const int old = _set_error_mode(_REPORT_ERRMODE);
  for (const int before : {_OUT_TO_DEFAULT, _OUT_TO_MSGBOX}) {
    _set_error_mode(before);
    end_abnormally_without_message_box();
    EXPECT_EQ(_set_error_mode(_REPORT_ERRMODE), _OUT_TO_STDERR) << before;
  }
  _set_error_mode(old);
}

}  // namespace
