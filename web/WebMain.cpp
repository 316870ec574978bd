// wrenhollow in the browser.
#include "web/WebStart.h"

int main(int argc, char** argv) {
    return wh::web::StartInBrowser(argc, argv);
}
