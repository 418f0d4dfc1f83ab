// Making sure the WebView2 runtime is on the machine before the installer shows its window.
// Runs on the calling thread and waits for every tool it starts.
#pragma once

// Returns when the runtime is present, downloading and running Microsoft's bootstrapper when
// it is not (and then waiting up to two minutes for the runtime it installs to show). When it is
// still missing afterwards, shows the failure box and, once it is dismissed, ends the process with
// exit status 1.
void ensure_webview2_runtime();

// The WebView2 failure box: fixed caption and text, OK button, error icon, no owner window.
// Returns once the user has dismissed it.
void show_webview2_failure_box();
