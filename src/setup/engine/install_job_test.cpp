/*
 * Tests run_install_job by giving it a Recorder whose effects each append one line to a single
 * log, so a test can compare the exact order of every tool run, wait, folder creation, unpack and
 * progress report. successful_run builds the expected log of a run that finishes: fixed milestones
 * around the parts a test supplies. Those parts are the unpacker's reports, the decoded PowerShell
 * shortcut line and the four reg lines that depend on the location. The tests cover a normal run,
 * an empty payload, a folder that cannot be made, locations too long for Windows, a failed unpack,
 * missing tools, and relative or trailing-separator locations.
 */
#include "setup/engine/install_job.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "common/powershell_test_decoder.h"

namespace {

// Every effect the job uses, written down in one list in the order they happened.
struct Recorder {
  std::vector<std::string> log;
  // Programs named here make run_tool return nullopt, as if the tool could not be started; they
  // are still logged first.
  std::set<std::string> missing_tools;
  // Handed back by make_folders; nullopt lets the run go on, a text makes it fail with that text
  // after the Hungarian prefix.
  std::optional<std::string> folder_error;
  // Where Windows would resolve a location; a location not listed is already full.
  std::map<std::string, std::string> full_paths;
  // Succeeds with no error. The normal run expects EstimatedSize 321466, which is this 329181392
  // divided by 1024 and rounded down (321466 × 1024 = 329181184, leaving 208).
  UnpackResult unpack_result{true, 329181392, {}};
  // Replayed in order through the progress sink by unpack before it returns unpack_result, so the
  // job's forwarding of unpack progress shows up in the log.
  std::vector<std::pair<uint32_t, std::string>> unpack_reports = {
      {5, "A bánya és a világ kicsomagolása…"}, {84, "A bánya és a világ kicsomagolása…"}, {85, "Fájlok másolása…"}};

  // Every lambda captures this, so the Recorder must outlive the run_install_job call that uses
  // the returned effects.
  InstallEffects effects() {
    InstallEffects fx;
    // Logs "tool <program>" and then each argument in brackets. It returns the exit code, or
    // nullopt for a missing tool.
    fx.run_tool = [this](const std::string& p, const std::vector<std::string>& args) -> std::optional<uint32_t> {
      std::string line = "tool " + p;
      for (size_t i = 0; i < args.size(); ++i) {
        // The script after -EncodedCommand is logged as text, or as it came when it does not decode.
        const auto script =
            i > 0 && args[i - 1] == "-EncodedCommand" ? powershell_test::decode_encoded_command(args[i]) : std::nullopt;
        // An argument is shown as "[script: …]" only when it follows -EncodedCommand and decodes;
        // otherwise it is bracketed as it came.
        line += script ? " [script: " + *script + "]" : " [" + args[i] + "]";
      }
      log.push_back(line);
      // The check comes after logging, so a missing tool leaves the same log line as one that ran;
      // the missing-tools test relies on this.
      if (missing_tools.count(p)) return std::nullopt;
      // taskkill reports 128 while every other tool reports 0; the normal run still succeeds, so a
      // nonzero taskkill exit does not end the job.
      return p == "taskkill" ? 128u : 0u;
    };
    // Sleeps and waits only log their milliseconds; nothing really pauses.
    fx.sleep = [this](uint32_t ms) { log.push_back("sleep " + std::to_string(ms)); };
    fx.wait_for_exit = [this](const std::string& image, uint32_t ms) {
      log.push_back("wait for " + image + " " + std::to_string(ms));
    };
    // Logs the path and returns folder_error unchanged, so a test chooses whether folder creation
    // fails.
    fx.make_folders = [this](const std::string& path) {
      log.push_back("folders " + path);
      return folder_error;
    };
    fx.unpack = [this](const std::string& location, const ProgressSink& progress) {
      log.push_back("unpack " + location);
      for (const auto& [p, s] : unpack_reports) progress(p, s);
      return unpack_result;
    };
    fx.report = [this](uint32_t p, const std::string& s) { log.push_back("report " + std::to_string(p) + " " + s); };
    // Maps a location through full_paths, or returns it unchanged, so only the length test sees a
    // resolved path that differs from the location.
    fx.full_path = [this](const std::string& location) {
      const auto it = full_paths.find(location);
      return it == full_paths.end() ? location : it->second;
    };
    // Text the job puts after "A mappa nem hozható létre: " when the resolved location is too
    // long, as kFailure in the length test shows.
    fx.name_too_long_error = "The filename or extension is too long. (os error 206)";
    return fx;
  }
};

// What the job hands to the tools, written out in full. The shortcut script is shown decoded
// from its -EncodedCommand argument (see the recorder).
const std::string kPowerShell = "tool powershell [-NoProfile] [-ExecutionPolicy] [Bypass] [-EncodedCommand] ";
// The fixed start of every reg line: add under the product's Uninstall key. Each value then ends
// with /f.
const std::string kRegAdd = "tool reg [add] [HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zordelo] ";
// The three values that do not depend on the location or the payload, written before the four that
// do.
const std::vector<std::string> kRegFirstThree = {
    kRegAdd + "[/v] [DisplayName] [/t] [REG_SZ] [/d] [Zordeló] [/f]",
    kRegAdd + "[/v] [DisplayVersion] [/t] [REG_SZ] [/d] [0.1.0] [/f]",
    kRegAdd + "[/v] [Publisher] [/t] [REG_SZ] [/d] [Morvik] [/f]",
};
const std::vector<std::string> kRegLastTwo = {
    kRegAdd + "[/v] [NoModify] [/t] [REG_DWORD] [/d] [1] [/f]",
    kRegAdd + "[/v] [NoRepair] [/t] [REG_DWORD] [/d] [1] [/f]",
};
// The default unpack_reports as the report effect logs them, as "report <percent> <text>".
const std::vector<std::string> kPayloadReports = {"report 5 A bánya és a világ kicsomagolása…",
                                                  "report 84 A bánya és a világ kicsomagolása…",
                                                  "report 85 Fájlok másolása…"};

// The whole log of a run that gets through: the fixed steps around what the test gives, which
// are the unpacker's reports, the one PowerShell line and the four reg lines between Publisher
// and NoModify (DisplayIcon, InstallLocation, UninstallString, EstimatedSize).
std::vector<std::string> successful_run(const std::string& dir, const std::vector<std::string>& unpack_reports,
                                        const std::string& powershell_line, const std::vector<std::string>& reg_lines) {
  // The order a finishing run always starts with: report 2, taskkill, a 5000 ms wait for the game
  // to exit, a 500 ms sleep, then creating and filling the folder.
  std::vector<std::string> want = {"report 2 Előkészítés…",
                                   "tool taskkill [/F] [/IM] [Zordelo.exe]",
                                   "wait for Zordelo.exe 5000",
                                   "sleep 500",
                                   "folders " + dir,
                                   "unpack " + dir};
  // The unpacker's own reports fall between the unpack line and report 88, because the job passes
  // unpack's progress straight to report.
  want.insert(want.end(), unpack_reports.begin(), unpack_reports.end());
  want.push_back("report 88 Parancsikonok létrehozása…");
  want.push_back(powershell_line);
  // The registry milestone comes after the PowerShell line, so shortcuts are tried before any
  // registry value is written.
  want.push_back("report 94 Regisztráció a Windowsban…");
  want.insert(want.end(), kRegFirstThree.begin(), kRegFirstThree.end());
  want.insert(want.end(), reg_lines.begin(), reg_lines.end());
  want.insert(want.end(), kRegLastTwo.begin(), kRegLastTwo.end());
  want.push_back("report 100 Kész");
  return want;
}

// The two flags choose the Desktop and the Programs shortcut, as the if($true)/if($false) pair in
// the expected script shows.
TEST(InstallJob, NormalRunDoesTheElevenStepsInOrder) {
  Recorder r;
  const InstallResult res = run_install_job({"C:\\Program Files x\\Zordelo", true, false}, r.effects());
  EXPECT_TRUE(res.ok);
  EXPECT_EQ(res.error, "");
  // The location has a space, and it reaches the script inside single quotes and the
  // UninstallString inside double quotes, unsplit.
  EXPECT_EQ(
      r.log,
      successful_run(
          "C:\\Program Files x\\Zordelo", kPayloadReports,
          kPowerShell + "[script: $ErrorActionPreference='Stop'; $sh=New-Object -ComObject WScript.Shell; $t=@(); "
                        "if($true){$t+=Join-Path ([Environment]::GetFolderPath('Desktop')) 'Zordeló.lnk'}; "
                        "if($false){$t+=Join-Path ([Environment]::GetFolderPath('Programs')) 'Zordeló.lnk'}; "
                        "foreach($p in $t){$l=$sh.CreateShortcut($p); "
                        "$l.TargetPath='C:\\Program Files x\\Zordelo\\Zordelo.exe'; "
                        "$l.WorkingDirectory='C:\\Program Files x\\Zordelo'; "
                        "$l.IconLocation='C:\\Program Files x\\Zordelo\\Zordelo.exe,0'; $l.Description='Zordeló'; "
                        "$l.Save()}]",
          {kRegAdd + "[/v] [DisplayIcon] [/t] [REG_SZ] [/d] [C:\\Program Files x\\Zordelo\\Zordelo.exe] [/f]",
           kRegAdd + "[/v] [InstallLocation] [/t] [REG_SZ] [/d] [C:\\Program Files x\\Zordelo] [/f]",
           kRegAdd + "[/v] [UninstallString] [/t] [REG_SZ] [/d] [\"C:\\Program Files x\\Zordelo\\uninstall.exe\"] [/f]",
           kRegAdd + "[/v] [EstimatedSize] [/t] [REG_DWORD] [/d] [321466] [/f]"}));
}

// A payload of size 0 with no reports: only the four milestone reports remain, and EstimatedSize
// is written as 0.
TEST(InstallJob, EmptyPayloadReportsOnlyTheMilestones) {
  Recorder r;
  r.unpack_result = {true, 0, {}};
  r.unpack_reports.clear();
  // Only the second flag is set, so only the Programs shortcut is enabled in the script.
  const InstallResult res = run_install_job({"D:\\Zordelo", false, true}, r.effects());
  EXPECT_TRUE(res.ok);
  std::vector<std::string> reports;
  // Keeps just the report lines, to check the milestones apart from the rest of the log.
  for (const auto& l : r.log)
    if (l.starts_with("report ")) reports.push_back(l);
  EXPECT_EQ(reports, (std::vector<std::string>{"report 2 Előkészítés…", "report 88 Parancsikonok létrehozása…",
                                               "report 94 Regisztráció a Windowsban…", "report 100 Kész"}));
  EXPECT_EQ(r.log, successful_run(
                       "D:\\Zordelo", {},
                       kPowerShell +
                           "[script: $ErrorActionPreference='Stop'; $sh=New-Object -ComObject WScript.Shell; $t=@(); "
                           "if($false){$t+=Join-Path ([Environment]::GetFolderPath('Desktop')) 'Zordeló.lnk'}; "
                           "if($true){$t+=Join-Path ([Environment]::GetFolderPath('Programs')) 'Zordeló.lnk'}; "
                           "foreach($p in $t){$l=$sh.CreateShortcut($p); $l.TargetPath='D:\\Zordelo\\Zordelo.exe'; "
                           "$l.WorkingDirectory='D:\\Zordelo'; $l.IconLocation='D:\\Zordelo\\Zordelo.exe,0'; "
                           "$l.Description='Zordeló'; $l.Save()}]",
                       {kRegAdd + "[/v] [DisplayIcon] [/t] [REG_SZ] [/d] [D:\\Zordelo\\Zordelo.exe] [/f]",
                        kRegAdd + "[/v] [InstallLocation] [/t] [REG_SZ] [/d] [D:\\Zordelo] [/f]",
                        kRegAdd + "[/v] [UninstallString] [/t] [REG_SZ] [/d] [\"D:\\Zordelo\\uninstall.exe\"] [/f]",
                        kRegAdd + "[/v] [EstimatedSize] [/t] [REG_DWORD] [/d] [0] [/f]"}));
}

// taskkill, the wait and the sleep all happen before make_folders, so a folder failure still ends
// the game; nothing is unpacked after it.
TEST(InstallJob, AFolderThatCannotBeMadeStopsTheRunAfterTaskkill) {
  Recorder r;
  r.folder_error = "File already exists. (os error 183)";
  const InstallResult res = run_install_job({"C:\\file.txt", false, false}, r.effects());
  EXPECT_FALSE(res.ok);
  // The folder error text comes after the same Hungarian prefix as the too-long failure.
  EXPECT_EQ(res.error, "A mappa nem hozható létre: File already exists. (os error 183)");
  EXPECT_EQ(r.log, (std::vector<std::string>{"report 2 Előkészítés…", "tool taskkill [/F] [/IM] [Zordelo.exe]",
                                             "wait for Zordelo.exe 5000", "sleep 500", "folders C:\\file.txt"}));
}

// The length check uses the path as Windows resolves it, and a failure leaves only the first
// report in the log.
TEST(InstallJob, ALocationTooLongForWindowsFailsBeforeAnythingIsStoppedOrMade) {
  // 246 units: the folder and Zordelo.exe would fit, uninstall.exe (260 with the NUL) not.
  const std::string too_long = "C:\\" + std::string(243, 'g');
  // 245 units; and a relative location that Windows resolves to 246 units, then to 245.
  const std::string longest = "C:\\" + std::string(242, 'g');
  const std::string relative = "Zordelo";
  const std::string kFailure = "A mappa nem hozható létre: The filename or extension is too long. (os error 206)";
  // Each case gives the typed location, what full_path resolves it to, and whether the run should
  // succeed.
  for (const auto& [location, full, fits] :
       {std::tuple{too_long, too_long, false},
        std::tuple{relative, "C:\\" + std::string(235, 'd') + "\\Zordelo", false},
        std::tuple{relative, "C:\\" + std::string(234, 'd') + "\\Zordelo", true}, std::tuple{longest, longest, true}}) {
    Recorder r;
    // The relative "Zordelo" is only 7 units yet fails in one case, so the check is made on the
    // resolved path, not on the typed location.
    r.full_paths[location] = full;
    const InstallResult res = run_install_job({location, true, true}, r.effects());
    EXPECT_EQ(res.ok, fits) << full;
    if (fits) {
      // taskkill at the second log entry shows the run went past the check and on to stopping the
      // game.
      EXPECT_EQ(r.log.at(1), "tool taskkill [/F] [/IM] [Zordelo.exe]") << full;
      EXPECT_EQ(r.log.back(), "report 100 Kész") << full;
    } else {
      EXPECT_EQ(res.error, kFailure) << full;
      // Only report 2 is logged: the check comes after the first report and before taskkill or any
      // folder creation.
      EXPECT_EQ(r.log, std::vector<std::string>{"report 2 Előkészítés…"}) << full;
    }
  }
}

// The unpacker's error text becomes the job's error without a prefix, and no step after the unpack
// runs.
TEST(InstallJob, AnUnpackFailureIsPassedOnUnchangedAndEndsTheRun) {
  Recorder r;
  r.unpack_result = {false, 0,
                     "Nem írható: D:\\Zordelo\\Zordelo.exe (Sharing violation. (os error 32)). Be van zárva a játék?"};
  r.unpack_reports = {{5, "A bánya és a világ kicsomagolása…"}};
  const InstallResult res = run_install_job({"D:\\Zordelo", true, true}, r.effects());
  EXPECT_FALSE(res.ok);
  EXPECT_EQ(res.error, r.unpack_result.error);
  // The last log line is the unpacker's last progress report, so neither report 88 nor anything
  // later was reached.
  EXPECT_EQ(r.log.back(), "report 5 A bánya és a világ kicsomagolása…");
  // No shortcut or registry tool runs after a failed unpack.
  for (const auto& l : r.log) EXPECT_FALSE(l.starts_with("tool powershell") || l.starts_with("tool reg")) << l;
}

// The four location-dependent reg lines and the PowerShell line of a run without shortcuts for
// the relative location "Zordelo".
const std::string kRelativeNoShortcutsScript =
    "[script: $ErrorActionPreference='Stop'; $sh=New-Object -ComObject WScript.Shell; $t=@(); "
    "if($false){$t+=Join-Path ([Environment]::GetFolderPath('Desktop')) 'Zordeló.lnk'}; "
    "if($false){$t+=Join-Path ([Environment]::GetFolderPath('Programs')) 'Zordeló.lnk'}; "
    "foreach($p in $t){$l=$sh.CreateShortcut($p); $l.TargetPath='Zordelo\\Zordelo.exe'; "
    "$l.WorkingDirectory='Zordelo'; $l.IconLocation='Zordelo\\Zordelo.exe,0'; $l.Description='Zordeló'; $l.Save()}]";
// Used together with the script above for the relative location with no shortcuts. The size
// matches the default unpack_result.
const std::vector<std::string> kRelativeRegLines = {
    kRegAdd + "[/v] [DisplayIcon] [/t] [REG_SZ] [/d] [Zordelo\\Zordelo.exe] [/f]",
    kRegAdd + "[/v] [InstallLocation] [/t] [REG_SZ] [/d] [Zordelo] [/f]",
    kRegAdd + "[/v] [UninstallString] [/t] [REG_SZ] [/d] [\"Zordelo\\uninstall.exe\"] [/f]",
    kRegAdd + "[/v] [EstimatedSize] [/t] [REG_DWORD] [/d] [321466] [/f]"};

// Missing taskkill, powershell and reg each return nullopt, yet the run is ok and its log matches
// a full successful run.
TEST(InstallJob, MissingPowerShellAndRegStillEndInSuccess) {
  Recorder r;
  r.missing_tools = {"powershell", "reg", "taskkill"};
  const InstallResult res = run_install_job({"Zordelo", false, false}, r.effects());
  EXPECT_TRUE(res.ok);
  // Every reg run is still tried after the first one failed, and the last report is 100.
  EXPECT_EQ(r.log,
            successful_run("Zordelo", kPayloadReports, kPowerShell + kRelativeNoShortcutsScript, kRelativeRegLines));
  EXPECT_EQ(r.log.back(), "report 100 Kész");
}

// Locations reach the script and the reg values as typed. The trailing backslash stays in
// WorkingDirectory and InstallLocation, but joining a file name adds no second separator;
// drive-relative "D:Zordelo" is not resolved.
TEST(InstallJob, RelativeAndTrailingSeparatorLocationsAreUsedUnchanged) {
  struct Case {
    std::string dir, script;
    std::vector<std::string> reg_lines;
  } cases[] = {
      {"Zordelo", kRelativeNoShortcutsScript, kRelativeRegLines},
      {"D:\\Games\\zordelo\\",
       "[script: $ErrorActionPreference='Stop'; $sh=New-Object -ComObject WScript.Shell; $t=@(); "
       "if($false){$t+=Join-Path ([Environment]::GetFolderPath('Desktop')) 'Zordeló.lnk'}; "
       "if($false){$t+=Join-Path ([Environment]::GetFolderPath('Programs')) 'Zordeló.lnk'}; "
       "foreach($p in $t){$l=$sh.CreateShortcut($p); $l.TargetPath='D:\\Games\\zordelo\\Zordelo.exe'; "
       "$l.WorkingDirectory='D:\\Games\\zordelo\\'; $l.IconLocation='D:\\Games\\zordelo\\Zordelo.exe,0'; "
       "$l.Description='Zordeló'; $l.Save()}]",
       {kRegAdd + "[/v] [DisplayIcon] [/t] [REG_SZ] [/d] [D:\\Games\\zordelo\\Zordelo.exe] [/f]",
        kRegAdd + "[/v] [InstallLocation] [/t] [REG_SZ] [/d] [D:\\Games\\zordelo\\] [/f]",
        kRegAdd + "[/v] [UninstallString] [/t] [REG_SZ] [/d] [\"D:\\Games\\zordelo\\uninstall.exe\"] [/f]",
        kRegAdd + "[/v] [EstimatedSize] [/t] [REG_DWORD] [/d] [321466] [/f]"}},
      {"D:Zordelo",
       "[script: $ErrorActionPreference='Stop'; $sh=New-Object -ComObject WScript.Shell; $t=@(); "
       "if($false){$t+=Join-Path ([Environment]::GetFolderPath('Desktop')) 'Zordeló.lnk'}; "
       "if($false){$t+=Join-Path ([Environment]::GetFolderPath('Programs')) 'Zordeló.lnk'}; "
       "foreach($p in $t){$l=$sh.CreateShortcut($p); $l.TargetPath='D:Zordelo\\Zordelo.exe'; "
       "$l.WorkingDirectory='D:Zordelo'; $l.IconLocation='D:Zordelo\\Zordelo.exe,0'; "
       "$l.Description='Zordeló'; $l.Save()}]",
       {kRegAdd + "[/v] [DisplayIcon] [/t] [REG_SZ] [/d] [D:Zordelo\\Zordelo.exe] [/f]",
        kRegAdd + "[/v] [InstallLocation] [/t] [REG_SZ] [/d] [D:Zordelo] [/f]",
        kRegAdd + "[/v] [UninstallString] [/t] [REG_SZ] [/d] [\"D:Zordelo\\uninstall.exe\"] [/f]",
        kRegAdd + "[/v] [EstimatedSize] [/t] [REG_DWORD] [/d] [321466] [/f]"}},
  };
  // Each case gets a fresh Recorder, so its log holds only that run.
  for (const auto& c : cases) {
    Recorder r;
    // No full_paths entry is set, so full_path hands each location back unchanged and every one is
    // short enough to pass the length check.
    EXPECT_TRUE(run_install_job({c.dir, false, false}, r.effects()).ok);
    EXPECT_EQ(r.log, successful_run(c.dir, kPayloadReports, kPowerShell + c.script, c.reg_lines)) << c.dir;
  }
}

}  // namespace
