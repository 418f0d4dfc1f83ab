// The environment that the programs hand to the processes they start: their own, less the
// variables meant for their own process alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Set by the installer for its web view's runtime (the colour it paints before the page has
// painted); never passed on to a console tool or the game.
inline constexpr char16_t kWebViewBackgroundVariable[] = u"WEBVIEW2_DEFAULT_BACKGROUND_COLOR";

// An environment block as Windows keeps it (NAME=VALUE entries, each ended by U+0000, the block
// by one more) without the entries whose name is name, compared with ASCII letters folded as
// Windows compares variable names; every other entry (the hidden "=C:=C:\x" ones too) is kept as
// it is, in order. None when the block holds no such entry, so that the child can simply inherit
// the environment.
std::optional<std::u16string> environment_without(std::u16string_view block, std::u16string_view name);
