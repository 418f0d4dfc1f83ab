/*
 * Builds the page-call texts by wrapping each text argument with text::json_string. It classifies
 * a call text by its function-name prefix, including the opening parenthesis.
 */
#include "setup/host/page_calls.h"

#include "common/text.h"

std::string set_dir_call(std::string_view folder) { return "setDir(" + text::json_string(folder) + ")"; }

std::string progress_call(uint32_t percent, std::string_view status) {
  return "progress(" + std::to_string(percent) + "," + text::json_string(status) + ")";
}

std::string done_call(std::string_view location) { return "done(" + text::json_string(location) + ")"; }

std::string fail_call(std::string_view message) { return "fail(" + text::json_string(message) + ")"; }

PageCallKind page_call_kind(std::string_view call) {
  // Only the start of the text is matched, and case matters, so " fail(" and "Done(" are Other.
  if (call.starts_with("setDir(")) return PageCallKind::SetDir;
  if (call.starts_with("progress(")) return PageCallKind::Progress;
  if (call.starts_with("done(")) return PageCallKind::Done;
  if (call.starts_with("fail(")) return PageCallKind::Fail;
  return PageCallKind::Other;
}
