// The file watch in a web browser: there is none (a page's files are the
// bundle's copies in memory, and nothing else writes them).
#include "platform/file_watch.h"

FileWatch::FileWatch(void (*wake)()) : wake_(wake) {}
FileWatch::~FileWatch() = default;
bool FileWatch::watch(const std::vector<std::string>&) { return false; }
bool FileWatch::take_saved() { return false; }
