// The browser tests' build of the page: the game with the test content's types registered, so that a page
// opened with ?assets=/fixtures/<name> runs faulty content that the shipped game cannot name.
#include "engine/serial/Registry.h"
#include "tests/app/main/MissingInjectionProvider.h"
#include "web/WebStart.h"

int main(int argc, char** argv) {
    wh::app::testing::RegisterFaultTypes(wh::serial::Registry::Global());
    return wh::web::StartInBrowser(argc, argv);
}
