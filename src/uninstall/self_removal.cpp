#include "uninstall/self_removal.h"

#include "common/product.h"
#include "common/text.h"
#include "common/winpath.h"

namespace {

// The text written so that cmd /C gives it back unchanged: each '%' as "%%cd:~,%", of which cmd
// keeps the first '%' and expands "%cd:~,%" (a part of no length of the current folder's name)
// to nothing, so that no text between two '%' of the original is ever taken for a variable.
std::string cmd_verbatim(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '%')
      out += "%%cd:~,%";
    else
      out += c;
  }
  return out;
}

std::string quoted(std::string_view path) { return "\"" + cmd_verbatim(path) + "\""; }

}  // namespace

RemovalVariant removal_variant(std::string_view folder_text) {
  const auto last = winpath::last_component(folder_text);
  return last && text::equals_ascii_nocase(*last, product::kFolderName) ? RemovalVariant::WholeFolder
                                                                        : RemovalVariant::TwoFiles;
}

std::string self_removal_command(std::u16string_view install_folder, std::u16string_view system_folder) {
  const std::string folder = text::utf16_to_utf8(install_folder);
  const std::string ping = winpath::join(text::utf16_to_utf8(system_folder), "ping.exe");
  const std::string removal = removal_variant(folder) == RemovalVariant::WholeFolder
                                  ? "rmdir /S /Q " + quoted(folder)
                                  : "del /F /Q " + quoted(folder + "\\" + product::kGameExe) + " " +
                                        quoted(folder + "\\" + product::kUninstallerExe);
  return "/D /V:OFF /S /C \"" + quoted(ping) + " 127.0.0.1 -n 4 >nul & " + removal + "\"";
}
