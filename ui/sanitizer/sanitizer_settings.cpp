// Sanitizer settings for every program that links the toolkit (its tests, ui-preview, the
// benchmarks, the program). Linked in as a source of its own, since the sanitizer runtimes look
// these functions up by name. Fontconfig keeps its font caches for the life of
// the process and SDL a D-Bus connection its version here cannot close; pango starts
// fontconfig on a thread of its own and waits for it with glib's locks, which the thread
// sanitizer cannot see. None of that is the toolkit's to check.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so.1\nleak:libdbus-1.so\n";
}

extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libfontconfig.so.1\nrace:libfontconfig.so.1\n";
}
